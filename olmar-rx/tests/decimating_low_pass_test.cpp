// The decimating low-pass against a direct convolution (in double
// precision, and in single precision summed in the same order), and its
// response: a tone in the pass band through at unit gain, one in the stop
// band gone. The real form against the complex one, part by part.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "decimating_low_pass.h"

namespace {

constexpr unsigned kRate = 48000;
constexpr size_t kDecimation = 4;

struct Tone {
    std::vector<float> real, imaginary;
};

Tone complexTone(double frequency, size_t count) {
    Tone tone{std::vector<float>(count), std::vector<float>(count)};
    for (size_t n = 0; n < count; ++n) {
        const double phase = 2 * std::numbers::pi * frequency * double(n) / kRate;
        tone.real[n] = float(std::cos(phase));
        tone.imaginary[n] = float(std::sin(phase));
    }
    return tone;
}

std::vector<std::complex<float>> filtered(const std::vector<float>& taps, const Tone& tone, size_t piece,
                                          size_t decimation = kDecimation) {
    DecimatingLowPass filter(taps, decimation);
    std::vector<std::complex<float>> out;
    for (size_t at = 0; at < tone.real.size(); at += piece) {
        const size_t n = std::min(piece, tone.real.size() - at);
        filter.push(std::span(tone.real).subspan(at, n), std::span(tone.imaginary).subspan(at, n), out);
    }
    return out;
}

TEST(DecimatingLowPass, keeps_every_decimated_output_of_the_direct_convolution) {
    const std::vector<float> taps = lowPassTaps(1500, 800, kRate);
    // Noise-like input: every tap's product matters.
    Tone input{std::vector<float>(20000), std::vector<float>(20000)};
    for (size_t n = 0; n < input.real.size(); ++n) {
        input.real[n] = float(std::sin(double(n * n % 7919)));
        input.imaginary[n] = float(std::cos(double(n * 31 % 104729)));
    }
    for (size_t decimation : {1, 3, 4}) {
        const auto out = filtered(taps, input, 1000, decimation);
        ASSERT_EQ(out.size(), input.real.size() / decimation);
        for (size_t m = 0; m < out.size(); ++m) {
            // Output m ends at input sample (m + 1) * decimation - 1; silence before 0.
            const auto end = std::ptrdiff_t((m + 1) * decimation - 1);
            std::complex<double> exact = 0;
            float plainReal = 0, plainImaginary = 0;  // the taps in order, in single precision
            for (size_t i = 0; i < taps.size(); ++i) {
                const std::ptrdiff_t n = end - std::ptrdiff_t(taps.size() - 1 - i);
                const float real = n >= 0 ? input.real[size_t(n)] : 0;
                const float imaginary = n >= 0 ? input.imaginary[size_t(n)] : 0;
                exact += double(taps[i]) * std::complex<double>(real, imaginary);
                plainReal += taps[i] * real;
                plainImaginary += taps[i] * imaginary;
            }
            ASSERT_LT(std::abs(exact - std::complex<double>(out[m])), 2e-5) << decimation << ": " << m;
            // Summed in the same order, so to the last bit.
            ASSERT_EQ(out[m], std::complex<float>(plainReal, plainImaginary)) << decimation << ": " << m;
        }
    }
}

TEST(DecimatingLowPass, passes_the_band_and_stops_what_would_alias) {
    const std::vector<float> taps = lowPassTaps(1500, 800, kRate);
    const size_t settled = taps.size() / kDecimation + 1;
    for (auto [frequency, lowest, highest] : {std::tuple{0.0, 0.999, 1.001}, std::tuple{-900.0, 0.995, 1.005},
                                              std::tuple{1000.0, 0.995, 1.005}, std::tuple{3000.0, 0.0, 0.005},
                                              std::tuple{-9000.0, 0.0, 0.005}}) {
        const auto out = filtered(taps, complexTone(frequency, 8000), 8000);
        for (size_t m = settled; m < out.size(); ++m) {
            ASSERT_GE(std::abs(out[m]), lowest) << frequency << " Hz, output " << m;
            ASSERT_LE(std::abs(out[m]), highest) << frequency << " Hz, output " << m;
        }
    }
}

TEST(DecimatingLowPass, gives_the_same_bits_in_any_pieces) {
    const std::vector<float> taps = lowPassTaps(900, 400, kRate);
    const Tone tone = complexTone(700, 30000);
    const auto whole = filtered(taps, tone, tone.real.size());
    for (size_t piece : {1, 3, 397, 4096}) EXPECT_EQ(filtered(taps, tone, piece), whole) << piece;
}

TEST(RealDecimatingLowPass, gives_the_bits_of_the_complex_filter_on_each_part_in_any_pieces) {
    const std::vector<float> taps = lowPassTaps(4000, 3000, kRate);
    const Tone tone = complexTone(2100, 20000);
    for (size_t decimation : {1, 3, 4}) {
        const auto complex = filtered(taps, tone, tone.real.size(), decimation);
        for (size_t piece : {1, 5, 397, 20000}) {
            RealDecimatingLowPass filter(taps, decimation);
            std::vector<float> real;
            for (size_t at = 0; at < tone.real.size(); at += piece)
                filter.push(std::span(tone.real).subspan(at, std::min(piece, tone.real.size() - at)), real);
            ASSERT_EQ(real.size(), complex.size()) << decimation << ", pieces of " << piece;
            for (size_t m = 0; m < real.size(); ++m)
                ASSERT_EQ(real[m], complex[m].real()) << decimation << ", pieces of " << piece << ": " << m;
        }
    }
}

}  // namespace
