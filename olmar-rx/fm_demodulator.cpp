// The mixer, the low-pass with its decimation and the phase-step
// discriminator. The low-pass is a Hamming-windowed sinc evaluated only at
// the working samples.
#include "fm_demodulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Hamming transition width is about 3.3 / N of the input rate.
std::vector<float> lowPassTaps(double cutoff, double transition, unsigned rate) {
    size_t count = static_cast<size_t>(std::ceil(3.3 * rate / transition)) | 1;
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

// atan2 to within 1e-5 rad (a few hundredths of a hertz here) at a
// fraction of the library's cost: a minimax polynomial on [0, 1] and the
// octant symmetries.
float phaseAngle(float y, float x) {
    const float ax = std::abs(x), ay = std::abs(y);
    if (ax == 0 && ay == 0) return 0;
    const float a = std::min(ax, ay) / std::max(ax, ay), s = a * a;
    float r = a * (0.99997726f +
                   s * (-0.33262347f + s * (0.19354346f + s * (-0.11643287f + s * (0.05265332f + s * -0.01172120f)))));
    if (ay > ax) r = std::numbers::pi_v<float> / 2 - r;
    if (x < 0) r = std::numbers::pi_v<float> - r;
    return y < 0 ? -r : r;
}

}  // namespace

FmDemodulator::FmDemodulator(const DemodulatorSetup& setup) : setup_(setup) {
    // About 11 kHz keeps every pixel rate of 480 lines per minute resolved
    // and makes a 48 kHz recording four times cheaper to follow.
    decimation_ = std::max<size_t>(1, size_t(std::lround(double(setup.inputRate) / 11025.0)));
    const double workingNyquist = workingRate() / 2;
    const double cutoff = std::min(setup.halfBandwidth + setup.transition / 2, workingNyquist * 0.9);
    taps_ = lowPassTaps(cutoff, setup.transition, setup.inputRate);
    historyReal_.assign(taps_.size() * 2, 0.0f);
    historyImaginary_.assign(taps_.size() * 2, 0.0f);
    const double step = -2 * std::numbers::pi * setup.centre / setup.inputRate;
    oscillatorStep_ = {std::cos(step), std::sin(step)};
}

void FmDemodulator::push(std::span<const float> audio, FrequencyTrack& track) {
    track.rate = workingRate();
    // The filter delays by half its length; the discriminator stands between
    // two working samples.
    track.firstTime = (double(decimation_ - 1) - double(taps_.size() - 1) / 2) / setup_.inputRate -
                      0.5 / workingRate();
    const size_t count = taps_.size();
    const float toHz = float(workingRate() / (2 * std::numbers::pi));
    const float low = float(setup_.centre - setup_.limit), high = float(setup_.centre + setup_.limit);
    for (float sample : audio) {
        const auto mixedReal = float(sample * oscillator_.real()), mixedImaginary = float(sample * oscillator_.imag());
        oscillator_ *= oscillatorStep_;
        if (++sinceRenormalise_ == 4096) {
            oscillator_ /= std::abs(oscillator_);
            sinceRenormalise_ = 0;
        }
        historyReal_[position_] = historyReal_[position_ + count] = mixedReal;
        historyImaginary_[position_] = historyImaginary_[position_ + count] = mixedImaginary;
        position_ = position_ + 1 == count ? 0 : position_ + 1;
        if (++phase_ < decimation_) continue;
        phase_ = 0;
        // history[position_ .. position_ + count) is the window, oldest first.
        const float* windowReal = &historyReal_[position_];
        const float* windowImaginary = &historyImaginary_[position_];
        float re = 0, im = 0;
        for (size_t i = 0; i < count; ++i) {
            re += taps_[i] * windowReal[i];
            im += taps_[i] * windowImaginary[i];
        }
        const std::complex<float> filtered(re, im);
        const std::complex<float> turn = filtered * std::conj(previous_);
        previous_ = filtered;
        float frequency = float(setup_.centre) + phaseAngle(turn.imag(), turn.real()) * toHz;
        track.frequency.push_back(std::clamp(frequency, low, high));
        track.amplitude.push_back(std::sqrt(re * re + im * im));
    }
}

FrequencyTrack demodulate(std::span<const float> audio, const DemodulatorSetup& setup) {
    FmDemodulator demodulator(setup);
    FrequencyTrack track;
    track.rate = demodulator.workingRate();
    track.frequency.reserve(audio.size() / size_t(std::max(1.0, setup.inputRate / track.rate)) + 1);
    track.amplitude.reserve(track.frequency.capacity());
    demodulator.push(audio, track);
    return track;
}
