// The front end's first stage on known tones: one in the band comes out at
// unit gain and at the time the decimator says its outputs stand; one that
// would fold into the band is gone; near the working rate the audio goes
// through untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "audio_decimator.h"

namespace {

constexpr double kBandTop = 3800;

std::vector<float> tone(double frequency, unsigned rate, size_t count) {
    std::vector<float> audio(count);
    for (size_t n = 0; n < count; ++n) audio[n] = float(std::cos(2 * std::numbers::pi * frequency * double(n) / rate));
    return audio;
}

TEST(AudioDecimator, passes_the_band_in_time_and_stops_what_would_fold_into_it) {
    for (unsigned rate : {22050u, 44100u, 48000u, 96000u}) {
        AudioDecimator decimator(rate, kBandTop);
        ASSERT_GT(decimator.decimation(), 1u) << rate;
        EXPECT_NEAR(decimator.outputRate(), 11025, 11025 * 0.1) << rate;
        for (double frequency : {300.0, 1900.0, kBandTop}) {
            AudioDecimator fresh(rate, kBandTop);
            // The decimator's own buffer: the tone may go.
            const std::span<const float> out = fresh.push(tone(frequency, rate, rate));
            ASSERT_EQ(out.size(), size_t(rate) / fresh.decimation()) << rate;
            // From the time the filter has filled.
            for (size_t k = 100; k < out.size(); ++k) {
                const double t = fresh.firstTime() + double(k) / fresh.outputRate();
                ASSERT_NEAR(out[k], std::cos(2 * std::numbers::pi * frequency * t), 0.005)
                    << rate << " Hz, " << frequency << " Hz, output " << k;
            }
        }
        // Folds to 3000 Hz: about 50 dB down.
        AudioDecimator fresh(rate, kBandTop);
        const std::span<const float> folded = fresh.push(tone(fresh.outputRate() - 3000, rate, rate));
        for (size_t k = 100; k < folded.size(); ++k) ASSERT_LT(std::abs(folded[k]), 0.005) << rate << ": " << k;
    }
}

TEST(AudioDecimator, passes_audio_near_the_working_rate_through) {
    for (unsigned rate : {8000u, 11025u, 12000u}) {
        AudioDecimator decimator(rate, kBandTop);
        const std::vector<float> audio = tone(1900, rate, 1000);
        const std::span<const float> out = decimator.push(audio);
        EXPECT_EQ(out.data(), audio.data()) << rate;
        EXPECT_EQ(out.size(), audio.size()) << rate;
        EXPECT_EQ(decimator.firstTime(), 0) << rate;
    }
}

}  // namespace
