// The mixer against the exact product: a known tone times e^(-j 2 pi f t)
// computed in double precision sample by sample.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "mixer.h"

namespace {

TEST(Mixer, moves_the_frequency_to_zero_without_drift_in_pieces_of_any_size) {
    constexpr unsigned kRate = 48000;
    constexpr double kFrequency = 1900, kTone = 2150;
    // Ten seconds: long enough that an oscillator run by repeated products
    // would have drifted in phase or amplitude.
    const size_t count = 10 * kRate;
    std::vector<float> audio(count);
    for (size_t n = 0; n < count; ++n) audio[n] = float(0.8 * std::cos(2 * std::numbers::pi * kTone * double(n) / kRate));

    Mixer mixer(kFrequency, kRate);
    std::vector<float> real(count), imaginary(count);
    // Pieces of odd sizes across the mixer's block boundaries.
    for (size_t at = 0, piece = 1; at < count; at += piece, piece = piece * 7 % 3001 + 1) {
        const size_t n = std::min(piece, count - at);
        mixer.mix(std::span(audio).subspan(at, n), std::span(real).subspan(at, n), std::span(imaginary).subspan(at, n));
    }
    double worst = 0;
    for (size_t n = 0; n < count; ++n) {
        const std::complex<double> exact =
            double(audio[n]) * std::polar(1.0, -2 * std::numbers::pi * kFrequency * double(n) / kRate);
        worst = std::max(worst, std::abs(exact - std::complex<double>(real[n], imaginary[n])));
    }
    EXPECT_LT(worst, 1e-6);
}

}  // namespace
