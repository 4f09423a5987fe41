#include "audio_decimator.h"

#include <algorithm>
#include <cmath>

namespace {

// About 11 kHz keeps every pixel rate of 480 lines per minute resolved and
// makes a 48 kHz recording four times cheaper to follow.
constexpr double kWorkingRate = 11025;
// The working rate stays above this, and it is a whole number of samples a
// second: audio held at the working rate then goes through a demodulator
// whose input rate it is, its times exact.
constexpr unsigned kLowestWorkingRate = 10000;
// The filter's edge is never narrower than this share of the output rate,
// however high the band asked for reaches (the filter stays short).
constexpr double kNarrowestEdge = 0.1;

// Content at f above half the output rate folds to output rate - f: the
// edge runs from the band's top to where that fold reaches the band's top.
std::vector<float> antiAliasTaps(unsigned inputRate, double outputRate, double passEdge) {
    const double stopEdge = std::max(outputRate - passEdge, passEdge + kNarrowestEdge * outputRate);
    return lowPassTaps((passEdge + stopEdge) / 2, stopEdge - passEdge, inputRate);
}

}  // namespace

size_t workingDecimation(unsigned inputRate) {
    const auto distance = [&](size_t d) { return std::abs(double(inputRate) / double(d) - kWorkingRate); };
    size_t best = 1;
    for (size_t d = 2; inputRate / d >= kLowestWorkingRate; ++d)
        if (inputRate % d == 0 && distance(d) < distance(best)) best = d;
    return best;
}

AudioDecimator::AudioDecimator(unsigned inputRate, double passEdge)
    : decimation_(workingDecimation(inputRate)), inputRate_(inputRate), rate_(inputRate_ / double(decimation_)) {
    if (decimation_ > 1) filter_.emplace(antiAliasTaps(inputRate, rate_, passEdge), decimation_);
}

double AudioDecimator::firstTime() const {
    // Output k ends at input sample (k + 1) x decimation - 1 and lags it by
    // the filter's delay.
    return filter_ ? (double(decimation_ - 1) - filter_->delay()) / inputRate_ : 0;
}

std::span<const float> AudioDecimator::push(std::span<const float> audio) {
    if (!filter_) return audio;
    output_.clear();
    filter_->push(audio, output_);
    return output_;
}
