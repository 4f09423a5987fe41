// Each output sums its taps in order, first to last, one product and one
// addition at a time, as the plain loop does; the speed comes from working
// on sixteen or thirty-two outputs at once, one lane of a vector each, so
// no addition waits for the one before it. The summation order, and with
// it every bit of the result, is the same in every build and on every
// processor.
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

// Outputs computed together: eight vectors of four floats (the width every
// x86-64 processor has) of sums, all in registers: for a complex signal
// four for the real parts and four for the imaginary parts of sixteen
// outputs, for a real one eight of thirty-two outputs.
constexpr size_t kWidth = 4, kAccumulators = 8;
using Vector = float __attribute__((vector_size(kWidth * sizeof(float))));

void load(Vector& vector, const float* from) { std::memcpy(&vector, from, sizeof vector); }

}  // namespace

std::vector<float> lowPassTaps(double cutoff, double transition, double rate) {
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

template <size_t Channels>
DecimatingFir<Channels>::DecimatingFir(std::span<const float> taps, size_t decimation)
    : decimation_(decimation), taps_(taps.begin(), taps.end()) {
    // Silence before the first sample.
    for (std::vector<float>& samples : window_) samples.assign(taps_.size() - 1, 0.0f);
    nextEnd_ = taps_.size() - 1 + decimation - 1;
}

template <size_t Channels>
size_t DecimatingFir<Channels>::outputsFor(size_t more) const {
    const size_t size = window_[0].size() + more;
    return nextEnd_ < size ? (size - 1 - nextEnd_) / decimation_ + 1 : 0;
}

template <size_t Channels>
void DecimatingFir<Channels>::filter(const std::array<std::span<const float>, Channels>& input, float* out) {
    const size_t outputs = outputsFor(input[0].size());
    for (size_t c = 0; c < Channels; ++c) window_[c].insert(window_[c].end(), input[c].begin(), input[c].end());
    const size_t length = taps_.size(), size = window_[0].size();
    const size_t start = nextEnd_ + 1 - length;  // the first output's oldest sample

    // Sample start + j goes to phase j % decimation, place j / decimation.
    const size_t phaseLength = (size - start) / decimation_ + 1;
    for (size_t c = 0; c < Channels; ++c) {
        phased_[c].resize(decimation_ * phaseLength);
        for (size_t phase = 0; phase < decimation_; ++phase) {
            float* to = &phased_[c][phase * phaseLength];
            for (size_t from = start + phase; from < size; from += decimation_) *to++ = window_[c][from];
        }
    }

    // The accumulators are shared among the channels: each has as many
    // vectors, and as many outputs are computed together.
    constexpr size_t kVectors = kAccumulators / Channels, kTogether = kWidth * kVectors;
    std::array<const float*, Channels> phased;
    for (size_t c = 0; c < Channels; ++c) phased[c] = phased_[c].data();
    size_t k = 0;
    for (; k + kTogether <= outputs; k += kTogether) {
        Vector sums[Channels][kVectors] = {};
        size_t phase = 0, place = k;
        for (size_t i = 0; i < length; ++i) {
            const float tap = taps_[i];
            // Unrolled, so that the vectors stay in registers at every optimisation level.
#pragma GCC unroll 2
            for (size_t c = 0; c < Channels; ++c) {
                const float* from = phased[c] + phase * phaseLength + place;
#pragma GCC unroll 8
                for (size_t v = 0; v < kVectors; ++v) {
                    Vector samples;
                    load(samples, from + v * kWidth);
                    const Vector product = tap * samples;
                    sums[c][v] += product;
                }
            }
            if (++phase == decimation_) {
                phase = 0;
                ++place;
            }
        }
        for (size_t v = 0; v < kVectors; ++v)
            for (size_t lane = 0; lane < kWidth; ++lane)
                for (size_t c = 0; c < Channels; ++c) out[(k + v * kWidth + lane) * Channels + c] = sums[c][v][lane];
    }
    // The last few outputs one at a time, in the same order.
    for (; k < outputs; ++k)
        for (size_t c = 0; c < Channels; ++c) {
            const float* window = &window_[c][start + k * decimation_];
            float sum = 0;
            for (size_t i = 0; i < length; ++i) sum += taps_[i] * window[i];
            out[k * Channels + c] = sum;
        }

    // The history the next outputs need: the last length - 1 samples.
    nextEnd_ += outputs * decimation_;
    const size_t drop = size - (length - 1);
    for (std::vector<float>& samples : window_) samples.erase(samples.begin(), samples.begin() + std::ptrdiff_t(drop));
    nextEnd_ -= drop;
}

template class DecimatingFir<1>;
template class DecimatingFir<2>;

void DecimatingLowPass::push(std::span<const float> real, std::span<const float> imaginary,
                             std::vector<std::complex<float>>& output) {
    const size_t first = output.size();
    output.resize(first + outputsFor(real.size()));
    // An array of complex numbers is one of their real and imaginary parts in turn.
    filter({real, imaginary}, reinterpret_cast<float*>(output.data() + first));
}

void RealDecimatingLowPass::push(std::span<const float> samples, std::vector<float>& output) {
    const size_t first = output.size();
    output.resize(first + outputsFor(samples.size()));
    filter({samples}, output.data() + first);
}
