// The discriminator on complex tones of known frequency and amplitude, and
// its phase angle against the library's.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "discriminator.h"

namespace {

constexpr double kRate = 12000, kCentre = 1900, kLimit = 650;

TEST(Discriminator, reads_a_tone_as_its_frequency_and_amplitude_and_limits_it) {
    for (auto [offset, expected] : {std::pair{0.0, 1900.0}, std::pair{400.0, 2300.0}, std::pair{-400.0, 1500.0},
                                    std::pair{-640.0, 1260.0}, std::pair{900.0, 2550.0}, std::pair{-2000.0, 1250.0}}) {
        std::vector<std::complex<float>> tone(600);
        for (size_t n = 0; n < tone.size(); ++n)
            tone[n] = std::polar(0.3f, float(2 * std::numbers::pi * offset * double(n) / kRate));
        Discriminator discriminator(kCentre, kRate, kLimit);
        FrequencyTrack track;
        // In two pieces: the phase step across the seam counts as any other.
        discriminator.push(std::span(tone).first(250), track);
        discriminator.push(std::span(tone).subspan(250), track);
        ASSERT_EQ(track.frequency.size(), tone.size());
        for (size_t n = 1; n < tone.size(); ++n) {
            ASSERT_NEAR(track.frequency[n], expected, 0.05) << offset << " Hz, sample " << n;
            ASSERT_NEAR(track.amplitude[n], 0.3, 1e-6) << offset << " Hz, sample " << n;
        }
    }
}

TEST(Discriminator, phase_angle_is_within_a_hundred_thousandth_of_a_radian) {
    double worst = 0;
    for (int i = 0; i < 3600; ++i) {
        const double angle = 2 * std::numbers::pi * i / 3600 - std::numbers::pi + 1e-4;
        for (float length : {1e-6f, 1.0f, 300.0f}) {
            const auto y = float(length * std::sin(angle)), x = float(length * std::cos(angle));
            worst = std::max(worst, std::abs(double(phaseAngle(y, x)) - std::atan2(double(y), double(x))));
        }
    }
    EXPECT_LT(worst, 1e-5);
    EXPECT_EQ(phaseAngle(0, 0), 0);
}

}  // namespace
