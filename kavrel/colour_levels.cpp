// Levels of rows of pixels.
//
// The grey level is the extended-precision formula of greyLevel. Its
// weighted sum is a multiple of 1/100 away from the rounding of the
// constants, which moves it by less than 1e-14: unless the exact level is a
// whole number, it lies at least 1/1700 (1/405 with 64 levels) from one,
// and cutting the exact fraction (30 r + 59 g + 11 b + addend) / divisor
// gives what the formula gives. On whole numbers that rounding decides (the
// greys 17k - 8 fall one level lower), so there the formula itself is
// evaluated. The numerator is at most 26300: it fits 16 bits.
#include "colour_levels.h"

#include "pixel_conversion.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// The exact fraction of each depth, and a multiplier and shift that divide
// every numerator up to 26300 by the divisor in 16-bit lanes:
// n / divisor == ((n * multiplier) >> 16) >> shift.
struct GreyFraction {
    unsigned addend;
    unsigned divisor;
    unsigned multiplier;
    int shift;
};
constexpr GreyFraction kSixteenLevels = {800, 1700, 39476, 10};
constexpr GreyFraction kSixtyFourLevels = {200, 405, 41426, 8};
constexpr unsigned kLargestNumerator = 30 * 255 + 59 * 255 + 11 * 255 + 800;

constexpr bool dividesUpTo(const GreyFraction& f, unsigned largest) {
    for (unsigned n = 0; n <= largest; ++n)
        if (((n * f.multiplier) >> 16 >> f.shift) != n / f.divisor) return false;
    return true;
}
static_assert(kLargestNumerator < 65536);
static_assert(dividesUpTo(kSixteenLevels, kLargestNumerator) && dividesUpTo(kSixtyFourLevels, kLargestNumerator));

// The level of one pixel; fixed constants let the compiler turn the
// division into a multiplication.
template <unsigned addend, unsigned divisor>
uint8_t greyLevelOfPixel(const uint8_t* pixel, bool sixtyFourLevels) {
    const unsigned numerator = 30u * pixel[0] + 59u * pixel[1] + 11u * pixel[2] + addend;
    const unsigned level = numerator / divisor;
    // A pixel on a level boundary (rare) once more through the formula.
    return numerator != level * divisor ? static_cast<uint8_t>(level)
                                        : greyLevel(pixel[0], pixel[1], pixel[2], sixtyFourLevels);
}

template <unsigned addend, unsigned divisor>
void greyLevelsOfRow(const uint8_t* rgb, size_t count, bool sixtyFourLevels, uint8_t* levels) {
    for (size_t x = 0; x < count; ++x) levels[x] = greyLevelOfPixel<addend, divisor>(rgb + 3 * x, sixtyFourLevels);
}

// Components from pixel from to pixel to of a row of count pixels.
void componentLevelsOfRange(const uint8_t* rgb, size_t from, size_t to, size_t count, int shift, uint8_t* levels) {
    for (size_t x = from; x < to; ++x)
        for (size_t c = 0; c < 3; ++c) levels[c * count + x] = static_cast<uint8_t>(rgb[3 * x + c] >> shift);
}

#if defined(__SSE2__)
constexpr size_t kVectorPixels = 32;

const GreyFraction& fractionOf(bool sixtyFourLevels) { return sixtyFourLevels ? kSixtyFourLevels : kSixteenLevels; }

// Thirty-two pixels (96 bytes) sorted into their components: red of pixels
// 0-15 and 16-31 in sorted[0] and sorted[1], green in 2 and 3, blue in 4
// and 5. Each round interleaves the bytes of vector k with those of
// vector k + 3; five rounds take every byte from place 3p + c to place p of
// component c.
void sortComponents(const uint8_t* rgb, __m128i sorted[6]) {
    __m128i v[6];
    for (int k = 0; k < 6; ++k) v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 16 * k));
    for (int round = 0; round < 5; ++round) {
        for (int k = 0; k < 3; ++k) {
            sorted[2 * k] = _mm_unpacklo_epi8(v[k], v[k + 3]);
            sorted[2 * k + 1] = _mm_unpackhi_epi8(v[k], v[k + 3]);
        }
        for (int k = 0; k < 6; ++k) v[k] = sorted[k];
    }
}
#endif
}  // namespace

void greyLevelsOfPixelsPortable(const uint8_t* rgb, size_t count, bool sixtyFourLevels, uint8_t* levels) {
    if (sixtyFourLevels)
        greyLevelsOfRow<kSixtyFourLevels.addend, kSixtyFourLevels.divisor>(rgb, count, true, levels);
    else
        greyLevelsOfRow<kSixteenLevels.addend, kSixteenLevels.divisor>(rgb, count, false, levels);
}

void componentLevelsOfPixelsPortable(const uint8_t* rgb, size_t count, int shift, uint8_t* levels) {
    componentLevelsOfRange(rgb, 0, count, count, shift, levels);
}

#if defined(__SSE2__)
void greyLevelsOfPixelsSse2(const uint8_t* rgb, size_t count, bool sixtyFourLevels, uint8_t* levels) {
    const GreyFraction& fraction = fractionOf(sixtyFourLevels);
    const __m128i zero = _mm_setzero_si128();
    const __m128i redWeight = _mm_set1_epi16(30), greenWeight = _mm_set1_epi16(59), blueWeight = _mm_set1_epi16(11);
    const __m128i addend = _mm_set1_epi16(static_cast<short>(fraction.addend));
    const __m128i divisor = _mm_set1_epi16(static_cast<short>(fraction.divisor));
    const __m128i multiplier = _mm_set1_epi16(static_cast<short>(fraction.multiplier));
    const __m128i shift = _mm_cvtsi32_si128(fraction.shift);
    // The levels of eight pixels whose components stand in 16-bit lanes;
    // boundary lanes all ones where the numerator is a multiple of the divisor.
    auto eightLevels = [&](__m128i red, __m128i green, __m128i blue, __m128i& boundary) {
        const __m128i numerator =
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(red, redWeight), _mm_mullo_epi16(green, greenWeight)),
                          _mm_add_epi16(_mm_mullo_epi16(blue, blueWeight), addend));
        const __m128i level = _mm_srl_epi16(_mm_mulhi_epu16(numerator, multiplier), shift);
        boundary = _mm_cmpeq_epi16(_mm_mullo_epi16(level, divisor), numerator);
        return level;
    };
    size_t x = 0;
    for (; x + kVectorPixels <= count; x += kVectorPixels) {
        __m128i sorted[6];
        sortComponents(rgb + 3 * x, sorted);
        for (int half = 0; half < 2; ++half) {
            const __m128i red = sorted[half], green = sorted[2 + half], blue = sorted[4 + half];
            __m128i boundaryLow, boundaryHigh;
            const __m128i low = eightLevels(_mm_unpacklo_epi8(red, zero), _mm_unpacklo_epi8(green, zero),
                                            _mm_unpacklo_epi8(blue, zero), boundaryLow);
            const __m128i high = eightLevels(_mm_unpackhi_epi8(red, zero), _mm_unpackhi_epi8(green, zero),
                                             _mm_unpackhi_epi8(blue, zero), boundaryHigh);
            uint8_t* out = levels + x + 16 * half;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, high));
            // Pixels on a level boundary (rare) once more through the formula.
            for (unsigned boundary = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(boundaryLow, boundaryHigh)));
                 boundary != 0; boundary &= boundary - 1) {
                const size_t p = x + 16 * half + static_cast<size_t>(__builtin_ctz(boundary));
                levels[p] = greyLevel(rgb[3 * p], rgb[3 * p + 1], rgb[3 * p + 2], sixtyFourLevels);
            }
        }
    }
    greyLevelsOfPixelsPortable(rgb + 3 * x, count - x, sixtyFourLevels, levels + x);
}

void componentLevelsOfPixelsSse2(const uint8_t* rgb, size_t count, int shift, uint8_t* levels) {
    const __m128i count128 = _mm_cvtsi32_si128(shift);
    // Shifting 16-bit lanes brings bits of the next byte down: they are cut.
    const __m128i kept = _mm_set1_epi8(static_cast<char>(0xFF >> shift));
    size_t x = 0;
    for (; x + kVectorPixels <= count; x += kVectorPixels) {
        __m128i sorted[6];
        sortComponents(rgb + 3 * x, sorted);
        for (size_t c = 0; c < 3; ++c)
            for (size_t half = 0; half < 2; ++half) {
                const __m128i shifted = _mm_and_si128(_mm_srl_epi16(sorted[2 * c + half], count128), kept);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(levels + c * count + x + 16 * half), shifted);
            }
    }
    componentLevelsOfRange(rgb, x, count, count, shift, levels);
}
#endif

void greyLevelsOfPixels(const uint8_t* rgb, size_t count, bool sixtyFourLevels, uint8_t* levels) {
#if defined(__SSE2__)
    greyLevelsOfPixelsSse2(rgb, count, sixtyFourLevels, levels);
#else
    greyLevelsOfPixelsPortable(rgb, count, sixtyFourLevels, levels);
#endif
}

void componentLevelsOfPixels(const uint8_t* rgb, size_t count, int shift, uint8_t* levels) {
#if defined(__SSE2__)
    componentLevelsOfPixelsSse2(rgb, count, shift, levels);
#else
    componentLevelsOfPixelsPortable(rgb, count, shift, levels);
#endif
}
