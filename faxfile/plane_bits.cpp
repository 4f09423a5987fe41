// Gathering the bit planes of a row. The row is read once for all planes:
// the levels of a group of pixels are loaded and every plane's bits are
// taken from them before the next group is loaded.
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
    clearWords(width, planeCount, words);
    auto* const bytes = reinterpret_cast<uint8_t*>(words);
    // Sixteen pixels: the top plane's bit is moved to bit 7 of every byte,
    // then each doubling of the bytes brings the next lower plane there.
    auto gatherSixteen = [&](__m128i v, size_t x) {
        for (int shift = planeCount; shift < 8; ++shift) v = _mm_add_epi8(v, v);
        for (int plane = planeCount - 1; plane >= 0; --plane) {
            const auto sixteen = static_cast<uint16_t>(_mm_movemask_epi8(v));
            std::memcpy(bytes + (plane * stride) * sizeof(uint64_t) + x / 8, &sixteen, sizeof sixteen);
            v = _mm_add_epi8(v, v);
        }
    };
    size_t x = 0;
    for (; x + 16 <= width; x += 16) gatherSixteen(_mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + x)), x);
    if (x < width) {
        // The last pixels, with levels of 0 behind the row.
        alignas(16) uint8_t last[16] = {};
        std::memcpy(last, levels + x, width - x);
        gatherSixteen(_mm_load_si128(reinterpret_cast<const __m128i*>(last)), x);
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
