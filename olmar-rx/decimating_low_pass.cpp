// The filter's sum runs in a fixed number of lanes: tap i goes into lane
// i % kLanes, and the lanes are added in one fixed tree at the end. The
// lanes make the sum fast (no chain of dependent additions from the first
// tap to the last) and keep its order the same in every build and on every
// processor, so a recording always gives the same picture. The lanes are
// held as vectors of four floats, which every x86-64 processor has.
#include "decimating_low_pass.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// A Hamming window's transition is about 3.3 / N of the sample rate.
constexpr double kHammingTransition = 3.3;

constexpr size_t kLanes = 16, kWidth = 4, kVectors = kLanes / kWidth;
using Vector = float __attribute__((vector_size(kWidth * sizeof(float))));

void load(Vector& vector, const float* from) { std::memcpy(&vector, from, sizeof vector); }

// The lanes' sum, halves first.
float total(const Vector (&vectors)[kVectors]) {
    float part[kLanes];
    std::memcpy(part, vectors, sizeof part);
#pragma GCC unroll 4
    for (size_t width = kLanes / 2; width > 0; width /= 2)
#pragma GCC unroll 8
        for (size_t i = 0; i < width; ++i) part[i] += part[i + width];
    return part[0];
}

// One output: the window of samples (oldest first) against the taps.
std::complex<float> filterOne(const float* taps, const float* real, const float* imaginary, size_t length) {
    Vector sumReal[kVectors] = {}, sumImaginary[kVectors] = {};
    for (size_t i = 0; i < length; i += kLanes) {
        // Unrolled, so that the vectors stay in registers at every optimisation level.
#pragma GCC unroll 4
        for (size_t v = 0; v < kVectors; ++v) {
            Vector tap, sampleReal, sampleImaginary;
            load(tap, taps + i + v * kWidth);
            load(sampleReal, real + i + v * kWidth);
            load(sampleImaginary, imaginary + i + v * kWidth);
            const Vector productReal = tap * sampleReal;
            const Vector productImaginary = tap * sampleImaginary;
            sumReal[v] += productReal;
            sumImaginary[v] += productImaginary;
        }
    }
    return {total(sumReal), total(sumImaginary)};
}

}  // namespace

std::vector<float> lowPassTaps(double cutoff, double transition, unsigned rate) {
    const size_t count = static_cast<size_t>(std::ceil(kHammingTransition * rate / transition)) | 1;
    std::vector<float> taps(count);
    const double middle = double(count - 1) / 2;
    const double normalised = cutoff / rate;
    double sum = 0;
    for (size_t i = 0; i < count; ++i) {
        const double x = double(i) - middle;
        const double sinc = x == 0 ? 2 * normalised
                                   : std::sin(2 * std::numbers::pi * normalised * x) / (std::numbers::pi * x);
        const double window = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * double(i) / double(count - 1));
        taps[i] = float(sinc * window);
        sum += sinc * window;
    }
    for (float& tap : taps) tap = float(tap / sum);
    return taps;
}

DecimatingLowPass::DecimatingLowPass(std::span<const float> taps, size_t decimation)
    : tapCount_(taps.size()), decimation_(decimation) {
    const size_t padded = (taps.size() + kLanes - 1) / kLanes * kLanes;
    taps_.assign(padded - taps.size(), 0.0f);
    taps_.insert(taps_.end(), taps.begin(), taps.end());
    // Silence before the first sample.
    real_.assign(padded - 1, 0.0f);
    imaginary_.assign(padded - 1, 0.0f);
    nextEnd_ = padded - 1 + decimation - 1;
}

void DecimatingLowPass::push(std::span<const float> real, std::span<const float> imaginary,
                             std::vector<std::complex<float>>& output) {
    real_.insert(real_.end(), real.begin(), real.end());
    imaginary_.insert(imaginary_.end(), imaginary.begin(), imaginary.end());
    const size_t length = taps_.size();
    for (; nextEnd_ < real_.size(); nextEnd_ += decimation_) {
        const size_t start = nextEnd_ + 1 - length;
        output.push_back(filterOne(taps_.data(), &real_[start], &imaginary_[start], length));
    }
    // The history the next outputs need: the last length - 1 samples.
    const size_t drop = real_.size() - (length - 1);
    real_.erase(real_.begin(), real_.begin() + std::ptrdiff_t(drop));
    imaginary_.erase(imaginary_.begin(), imaginary_.begin() + std::ptrdiff_t(drop));
    nextEnd_ -= drop;
}
