// Gathering the bit planes of a row into whole 64-bit words. The portable
// path loads eight levels once for all planes; the SSE2 path takes one
// plane at a time over the row (it is in the first-level cache after the
// first plane), each plane's words in one go and without clearing them
// first. The AVX-512 paths take every plane of 64 pixels from one vector,
// and the looked-up form never writes the levels at all: the table's 256
// levels stay in four vectors. Without byte permutes the levels of the
// indices are looked up into a row of their own first.
#include "plane_bits.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

static_assert(std::endian::native == std::endian::little);

namespace {

constexpr size_t kMaxWidth = 65535;

void gatherPortable(const uint8_t* levels, size_t width, int planeCount, uint64_t* words) {
    const size_t stride = planeWordCount(width);
    std::fill(words, words + stride * static_cast<size_t>(planeCount), uint64_t{0});
    for (size_t x = 0; x < width; x += 8) {
        uint64_t eight = 0;
        std::memcpy(&eight, levels + x, std::min<size_t>(8, width - x));
        for (int plane = 0; plane < planeCount; ++plane) {
            // Bit 0 of every byte, moved by the multiply to bits 56 (first
            // pixel) to 63.
            const uint64_t bits = (((eight >> plane) & 0x0101010101010101ull) * 0x0102040810204080ull) >> 56;
            words[plane * stride + x / 64] |= bits << (x % 64);
        }
    }
}

// table[indices[x]] into levels[x] for every x < width, eight lookups per
// step so that their loads overlap, then gathered the given way.
template <void (*gather)(const uint8_t*, size_t, int, uint64_t*)>
void gatherLookedUpLevels(const uint8_t* indices, size_t width, const std::array<uint8_t, 256>& table,
                          int planeCount, uint64_t* words) {
    std::array<uint8_t, kMaxWidth> levels;
    size_t x = 0;
    for (; x + 8 <= width; x += 8) {
        std::array<uint8_t, 8> eight;
        for (size_t k = 0; k < 8; ++k) eight[k] = table[indices[x + k]];
        std::memcpy(levels.data() + x, eight.data(), eight.size());
    }
    for (; x < width; ++x) levels[x] = table[indices[x]];
    gather(levels.data(), width, planeCount, words);
}

#if defined(__SSE2__)
void gatherSse2(const uint8_t* levels, size_t width, int planeCount, uint64_t* words) {
    const size_t stride = planeWordCount(width);
    const size_t wholeWords = width / 64;
    // The last pixels, with levels of 0 behind the row.
    alignas(16) uint8_t last[64] = {};
    std::memcpy(last, levels + wholeWords * 64, width % 64);
    for (int plane = 0; plane < planeCount; ++plane) {
        // Sixteen pixels at a time: a shift of the 16-bit lanes moves the
        // plane's bit to bit 7 of every byte, where the sixteen are taken
        // at once. Each plane shifts the levels anew, so no plane waits
        // for another.
        const __m128i shift = _mm_cvtsi32_si128(7 - plane);
        auto sixteen = [&](const uint8_t* from) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_sll_epi16(v, shift))));
        };
        auto wordAt = [&](const uint8_t* from) {
            return sixteen(from) | sixteen(from + 16) << 16 | sixteen(from + 32) << 32 | sixteen(from + 48) << 48;
        };
        uint64_t* out = words + static_cast<size_t>(plane) * stride;
        for (size_t word = 0; word < wholeWords; ++word) out[word] = wordAt(levels + word * 64);
        size_t word = wholeWords;
        if (width % 64 != 0) out[word++] = wordAt(last);
        out[word] = 0;  // the spare word
    }
}
#endif

#if defined(__x86_64__)
#define OLMAR_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

bool hasAvx512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi");
}

// The pixels of the 64 from x on that lie inside the row.
OLMAR_AVX512 inline __mmask64 insideRow(size_t x, size_t width) {
    const size_t left = width - x;
    return left >= 64 ? ~__mmask64{0} : (__mmask64{1} << left) - 1;
}

// Word `word` of every plane from the 64 levels, bits outside the row 0.
OLMAR_AVX512 inline void storePlaneWords(__m512i levels, __mmask64 inside, int planeCount, uint64_t* words,
                                         size_t stride, size_t word) {
    for (int plane = 0; plane < planeCount; ++plane)
        words[static_cast<size_t>(plane) * stride + word] =
            _mm512_mask_test_epi8_mask(inside, levels, _mm512_set1_epi8(static_cast<char>(1 << plane)));
}

void clearSpareWords(size_t width, int planeCount, uint64_t* words) {
    const size_t stride = planeWordCount(width);
    for (int plane = 0; plane < planeCount; ++plane) words[static_cast<size_t>(plane + 1) * stride - 1] = 0;
}

OLMAR_AVX512 void gatherAvx512(const uint8_t* levels, size_t width, int planeCount, uint64_t* words) {
    const size_t stride = planeWordCount(width);
    for (size_t x = 0; x < width; x += 64) {
        // A masked load reads nothing behind the row.
        const __mmask64 inside = insideRow(x, width);
        storePlaneWords(_mm512_maskz_loadu_epi8(inside, levels + x), inside, planeCount, words, stride, x / 64);
    }
    clearSpareWords(width, planeCount, words);
}

OLMAR_AVX512 void gatherLookedUpAvx512(const uint8_t* indices, size_t width, const std::array<uint8_t, 256>& table,
                                       int planeCount, uint64_t* words) {
    const size_t stride = planeWordCount(width);
    const __m512i levels0 = _mm512_loadu_si512(table.data());
    const __m512i levels64 = _mm512_loadu_si512(table.data() + 64);
    const __m512i levels128 = _mm512_loadu_si512(table.data() + 128);
    const __m512i levels192 = _mm512_loadu_si512(table.data() + 192);
    for (size_t x = 0; x < width; x += 64) {
        const __mmask64 inside = insideRow(x, width);
        const __m512i index = _mm512_maskz_loadu_epi8(inside, indices + x);
        // Each permute takes bits 0 to 6 of the index into 128 levels; bit 7
        // chooses between the two halves of the table.
        const __m512i low = _mm512_permutex2var_epi8(levels0, index, levels64);
        const __m512i high = _mm512_permutex2var_epi8(levels128, index, levels192);
        const __m512i levels = _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
        storePlaneWords(levels, inside, planeCount, words, stride, x / 64);
    }
    clearSpareWords(width, planeCount, words);
}
#endif

}  // namespace

std::span<const PlaneBitsPath> planeBitsPaths() {
    static const PlaneBitsPath paths[] = {
        {"portable", true, gatherPortable, gatherLookedUpLevels<gatherPortable>},
#if defined(__SSE2__)
        {"SSE2", true, gatherSse2, gatherLookedUpLevels<gatherSse2>},
#endif
#if defined(__x86_64__)
        {"AVX512", hasAvx512(), gatherAvx512, gatherLookedUpAvx512},
#endif
    };
    return paths;
}

const PlaneBitsPath& chosenPlaneBitsPath() {
    static const PlaneBitsPath& chosen = *std::find_if(planeBitsPaths().rbegin(), planeBitsPaths().rend(),
                                                       [](const PlaneBitsPath& path) { return path.runsHere; });
    return chosen;
}
