// Both paths do the same float operations in the same order: a table
// step's start plus its rise (the difference of the two neighbours) times
// the fraction of the step, the amplitude, and the rounding to a sample. The fraction is the 32 phase
// bits below the table index, converted to float with one rounding (the
// vector path adds its exact upper and lower 16 bits, which rounds once).
#include "sine_samples.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kSineBits = 12;  // 4096 table steps with linear interpolation: far below 16-bit noise

// Each table step's start and its rise to the next step's start, side by
// side, so that the vector path reads both with one load.
struct SineStep {
    float start, rise;
};
const std::array<SineStep, 1 << kSineBits>& sineSteps() {
    static const auto steps = [] {
        std::array<float, (1 << kSineBits) + 1> table{};
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / (1 << kSineBits)));
        std::array<SineStep, 1 << kSineBits> s{};
        for (size_t i = 0; i < s.size(); ++i) s[i] = {table[i], table[i + 1] - table[i]};
        return s;
    }();
    return steps;
}

}  // namespace

int16_t toneToSample(float value) {
    return static_cast<int16_t>(static_cast<int32_t>(value * kToneAmplitude + 32768.5f) - 32768);
}

float sineAt(uint64_t phase) {
    const SineStep& step = sineSteps()[phase >> (64 - kSineBits)];
    const float fraction = static_cast<float>((phase >> (32 - kSineBits)) & 0xFFFFFFFFu) * 0x1p-32f;
    return step.start + step.rise * fraction;
}

uint64_t sineSamplesPortable(uint64_t phase, uint64_t step, int16_t* samples, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        samples[i] = toneToSample(sineAt(phase));
        phase += step;
    }
    return phase;
}

#if defined(__SSE2__)
uint64_t sineSamplesSse2(uint64_t phase, uint64_t step, int16_t* samples, size_t count) {
    const SineStep* const steps = sineSteps().data();
    // Lanes: phases of samples i, i + 1 and of i + 2, i + 3.
    __m128i low = _mm_set_epi64x(static_cast<long long>(phase + step), static_cast<long long>(phase));
    __m128i high = _mm_set_epi64x(static_cast<long long>(phase + 3 * step), static_cast<long long>(phase + 2 * step));
    const __m128i stepFour = _mm_set1_epi64x(static_cast<long long>(4 * step));
    const __m128i lowSixteen = _mm_set1_epi32(0xFFFF);
    const __m128 twoTo16 = _mm_set1_ps(65536.0f);
    const __m128 twoToMinus32 = _mm_set1_ps(0x1p-32f);
    const __m128 amplitude = _mm_set1_ps(static_cast<float>(kToneAmplitude));
    const __m128 offset = _mm_set1_ps(32768.5f);
    const __m128i bias = _mm_set1_epi32(32768);
    // The four samples of the lanes, as 16-bit values in the low half.
    auto fourSamples = [&] {
        // The 32 bits below the index: bits 20 to 51 of each phase.
        const __m128i lowBits = _mm_srli_epi64(low, 32 - kSineBits);
        const __m128i highBits = _mm_srli_epi64(high, 32 - kSineBits);
        const __m128i bits = _mm_castps_si128(
            _mm_shuffle_ps(_mm_castsi128_ps(lowBits), _mm_castsi128_ps(highBits), _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128 fraction = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(bits, 16)), twoTo16),
                                                      _mm_cvtepi32_ps(_mm_and_si128(bits, lowSixteen))),
                                           twoToMinus32);
        alignas(16) uint64_t phases[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(phases), low);
        _mm_store_si128(reinterpret_cast<__m128i*>(phases + 2), high);
        auto stepAt = [&](int lane) {
            // __m64 may alias any type: one eight-byte load of the pair.
            return _mm_loadl_pi(_mm_setzero_ps(),
                                reinterpret_cast<const __m64*>(steps + (phases[lane] >> (64 - kSineBits))));
        };
        const __m128 lanes01 = _mm_movelh_ps(stepAt(0), stepAt(1));  // start0 rise0 start1 rise1
        const __m128 lanes23 = _mm_movelh_ps(stepAt(2), stepAt(3));
        const __m128 start = _mm_shuffle_ps(lanes01, lanes23, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 rise = _mm_shuffle_ps(lanes01, lanes23, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 value = _mm_add_ps(start, _mm_mul_ps(rise, fraction));
        const __m128i whole = _mm_sub_epi32(_mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(value, amplitude), offset)), bias);
        low = _mm_add_epi64(low, stepFour);
        high = _mm_add_epi64(high, stepFour);
        return _mm_packs_epi32(whole, whole);
    };
    size_t i = 0;
    for (; i + 4 <= count; i += 4) _mm_storel_epi64(reinterpret_cast<__m128i*>(samples + i), fourSamples());
    if (i < count) {
        // One to three samples left: four computed, those wanted kept.
        alignas(16) int16_t last[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(last), fourSamples());
        std::copy_n(last, count - i, samples + i);
    }
    return phase + step * count;
}
#endif

uint64_t sineSamples(uint64_t phase, uint64_t step, int16_t* samples, size_t count) {
#if defined(__SSE2__)
    return sineSamplesSse2(phase, step, samples, count);
#else
    return sineSamplesPortable(phase, step, samples, count);
#endif
}
