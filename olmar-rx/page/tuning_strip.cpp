#include "tuning_strip.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

struct BandSpectrum::Plan {
    float* in = nullptr;
    fftwf_complex* out = nullptr;
    fftwf_plan plan = nullptr;
};

BandSpectrum::BandSpectrum(unsigned rate, size_t size) : rate_(rate), size_(size), window_(size), plan_(std::make_unique<Plan>()) {
    for (size_t i = 0; i < size; ++i) window_[i] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(size)));
    plan_->in = fftwf_alloc_real(size);
    plan_->out = fftwf_alloc_complex(size / 2 + 1);
    // FFTW_ESTIMATE plans without measuring: no seconds lost at start-up.
    plan_->plan = fftwf_plan_dft_r2c_1d(int(size), plan_->in, plan_->out, FFTW_ESTIMATE);
}

BandSpectrum::~BandSpectrum() {
    fftwf_destroy_plan(plan_->plan);
    fftwf_free(plan_->in);
    fftwf_free(plan_->out);
}

size_t BandSpectrum::sizeFor(unsigned rate) {
    size_t size = 256;
    while (size < rate / 5) size *= 2;
    return size;
}

SpectrumFrame BandSpectrum::frame(std::span<const float> samples) {
    if (samples.size() > size_) samples = samples.last(size_);
    const size_t pad = size_ - samples.size();
    double power = 0;
    for (size_t i = 0; i < size_; ++i) {
        const float s = i < pad ? 0.0f : samples[i - pad];
        power += double(s) * s;
        plan_->in[i] = s * window_[i];
    }
    fftwf_execute(plan_->plan);
    SpectrumFrame frame;
    frame.levelDb = std::max(kFloorDb, 10 * std::log10(std::max(power / double(size_), 1e-12)) + 3.01);
    frame.columns.assign(kBandColumns, 0);
    // A full-scale sine gives |X| = size / 4 with the Hann window: 0 dB.
    const double reference = double(size_) / 4;
    const double binWidth = double(rate_) / double(size_);
    const double columnWidth = (kBandHigh - kBandLow) / kBandColumns;
    for (int c = 0; c < kBandColumns; ++c) {
        const double from = kBandLow + c * columnWidth;
        auto first = size_t(std::ceil(from / binWidth)), last = size_t(std::ceil((from + columnWidth) / binWidth));
        last = std::min(std::max(last, first + 1), size_ / 2 + 1);
        double strongest = 0;
        for (size_t b = first; b < last; ++b)
            strongest = std::max(strongest, std::hypot(double(plan_->out[b][0]), double(plan_->out[b][1])));
        const double db = 20 * std::log10(std::max(strongest / reference, 1e-12));
        frame.columns[size_t(c)] = uint8_t(std::clamp(std::lround((db - kFloorDb) * 255 / -kFloorDb), 0L, 255L));
    }
    return frame;
}
