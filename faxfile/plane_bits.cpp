// Gathering the bit planes of a row into whole 64-bit words. The portable
// path loads eight levels once for all planes; the vector path takes one
// plane at a time over the row (it is in the first-level cache after the
// first plane), each plane's words in one go and without clearing them
// first.
#include "plane_bits.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static_assert(std::endian::native == std::endian::little);

namespace {
void clearWords(size_t width, int planeCount, uint64_t* words) {
    std::fill(words, words + planeWordCount(width) * static_cast<size_t>(planeCount), uint64_t{0});
}
}  // namespace

void gatherPlaneBitsPortable(const uint8_t* levels, size_t width, int planeCount, uint64_t* words) {
    const size_t stride = planeWordCount(width);
    clearWords(width, planeCount, words);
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

#if defined(__SSE2__)
void gatherPlaneBitsSse2(const uint8_t* levels, size_t width, int planeCount, uint64_t* words) {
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

void gatherPlaneBits(const uint8_t* levels, size_t width, int planeCount, uint64_t* words) {
#if defined(__SSE2__)
    gatherPlaneBitsSse2(levels, width, planeCount, words);
#else
    gatherPlaneBitsPortable(levels, width, planeCount, words);
#endif
}
