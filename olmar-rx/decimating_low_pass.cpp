// Each output sums its taps in order, first to last, one product and one
// addition at a time, as the plain loop does; the speed comes from working
// on sixteen outputs at once, one lane of a vector each, so no addition
// waits for the one before it. The summation order, and with it every bit
// of the result, is the same in every build and on every processor.
//
// Tap i of output k reads input sample start + k * decimation + i: for the
// outputs of one vector these are decimation apart. The samples are
// therefore laid out by their phase (index modulo decimation) first, so
// that the samples one tap needs for successive outputs stand side by side.
#include "decimating_low_pass.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// A Hamming window's transition is about 3.3 / N of the sample rate.
constexpr double kHammingTransition = 3.3;

// Outputs computed together: four vectors of four floats (the width every
// x86-64 processor has) for the real parts and four for the imaginary
// parts, all in registers.
constexpr size_t kWidth = 4, kVectors = 4, kTogether = kWidth * kVectors;
using Vector = float __attribute__((vector_size(kWidth * sizeof(float))));

void load(Vector& vector, const float* from) { std::memcpy(&vector, from, sizeof vector); }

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
    : decimation_(decimation), taps_(taps.begin(), taps.end()) {
    // Silence before the first sample.
    real_.assign(taps_.size() - 1, 0.0f);
    imaginary_.assign(taps_.size() - 1, 0.0f);
    nextEnd_ = taps_.size() - 1 + decimation - 1;
}

void DecimatingLowPass::push(std::span<const float> real, std::span<const float> imaginary,
                             std::vector<std::complex<float>>& output) {
    real_.insert(real_.end(), real.begin(), real.end());
    imaginary_.insert(imaginary_.end(), imaginary.begin(), imaginary.end());
    const size_t length = taps_.size(), size = real_.size();
    const size_t outputs = nextEnd_ < size ? (size - 1 - nextEnd_) / decimation_ + 1 : 0;
    const size_t start = nextEnd_ + 1 - length;  // the first output's oldest sample

    // Sample start + j goes to phase j % decimation, place j / decimation.
    const size_t phaseLength = (size - start) / decimation_ + 1;
    phaseReal_.resize(decimation_ * phaseLength);
    phaseImaginary_.resize(decimation_ * phaseLength);
    for (size_t phase = 0; phase < decimation_; ++phase) {
        float* toReal = &phaseReal_[phase * phaseLength];
        float* toImaginary = &phaseImaginary_[phase * phaseLength];
        for (size_t from = start + phase; from < size; from += decimation_) {
            *toReal++ = real_[from];
            *toImaginary++ = imaginary_[from];
        }
    }

    const size_t first = output.size();
    output.resize(first + outputs);
    std::complex<float>* out = output.data() + first;
    size_t k = 0;
    for (; k + kTogether <= outputs; k += kTogether) {
        Vector sumReal[kVectors] = {}, sumImaginary[kVectors] = {};
        size_t phase = 0, place = k;
        for (size_t i = 0; i < length; ++i) {
            const float* fromReal = &phaseReal_[phase * phaseLength + place];
            const float* fromImaginary = &phaseImaginary_[phase * phaseLength + place];
            const float tap = taps_[i];
            // Unrolled, so that the vectors stay in registers at every optimisation level.
#pragma GCC unroll 4
            for (size_t v = 0; v < kVectors; ++v) {
                Vector sampleReal, sampleImaginary;
                load(sampleReal, fromReal + v * kWidth);
                load(sampleImaginary, fromImaginary + v * kWidth);
                const Vector productReal = tap * sampleReal;
                const Vector productImaginary = tap * sampleImaginary;
                sumReal[v] += productReal;
                sumImaginary[v] += productImaginary;
            }
            if (++phase == decimation_) {
                phase = 0;
                ++place;
            }
        }
        for (size_t v = 0; v < kVectors; ++v)
            for (size_t lane = 0; lane < kWidth; ++lane) out[k + v * kWidth + lane] = {sumReal[v][lane], sumImaginary[v][lane]};
    }
    // The last few outputs one at a time, in the same order.
    for (; k < outputs; ++k) {
        const float* windowReal = &real_[start + k * decimation_];
        const float* windowImaginary = &imaginary_[start + k * decimation_];
        float sumReal = 0, sumImaginary = 0;
        for (size_t i = 0; i < length; ++i) {
            sumReal += taps_[i] * windowReal[i];
            sumImaginary += taps_[i] * windowImaginary[i];
        }
        out[k] = {sumReal, sumImaginary};
    }

    // The history the next outputs need: the last length - 1 samples.
    nextEnd_ += outputs * decimation_;
    const size_t drop = size - (length - 1);
    real_.erase(real_.begin(), real_.begin() + std::ptrdiff_t(drop));
    imaginary_.erase(imaginary_.begin(), imaginary_.begin() + std::ptrdiff_t(drop));
    nextEnd_ -= drop;
}
