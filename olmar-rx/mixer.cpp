#include "mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

Mixer::Mixer(double frequency, double rate) {
    const double step = -2 * std::numbers::pi * frequency / rate;
    for (size_t k = 0; k < kBlock; ++k) {
        turnReal_[k] = std::cos(step * double(k));
        turnImaginary_[k] = std::sin(step * double(k));
    }
    blockStepReal_ = std::cos(step * double(kBlock));
    blockStepImaginary_ = std::sin(step * double(kBlock));
}

void Mixer::mix(std::span<const float> audio, std::span<float> real, std::span<float> imaginary) {
    size_t done = 0;
    while (done < audio.size()) {
        const size_t run = std::min(audio.size() - done, kBlock - offset_);
        const double startReal = phasorReal_, startImaginary = phasorImaginary_;
        for (size_t i = 0; i < run; ++i) {
            const size_t k = offset_ + i;
            const double oscillatorReal = startReal * turnReal_[k] - startImaginary * turnImaginary_[k];
            const double oscillatorImaginary = startReal * turnImaginary_[k] + startImaginary * turnReal_[k];
            const double sample = audio[done + i];
            real[done + i] = float(sample * oscillatorReal);
            imaginary[done + i] = float(sample * oscillatorImaginary);
        }
        done += run;
        offset_ += run;
        if (offset_ == kBlock) {
            offset_ = 0;
            const double nextReal = startReal * blockStepReal_ - startImaginary * blockStepImaginary_;
            const double nextImaginary = startReal * blockStepImaginary_ + startImaginary * blockStepReal_;
            // Kept on the unit circle once a block, so the amplitude never drifts.
            const double length = std::hypot(nextReal, nextImaginary);
            phasorReal_ = nextReal / length;
            phasorImaginary_ = nextImaginary / length;
        }
    }
}
