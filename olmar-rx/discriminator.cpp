#include "discriminator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// atan2 at a fraction of the library's cost (1e-5 rad is a few hundredths
// of a hertz here): a minimax polynomial on [0, 1] and the octant symmetries.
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

Discriminator::Discriminator(double centre, double rate, double limit)
    : centre_(float(centre)),
      toHz_(float(rate / (2 * std::numbers::pi))),
      low_(float(centre - limit)),
      high_(float(centre + limit)) {}

void Discriminator::push(std::span<const std::complex<float>> signal, FrequencyTrack& track) {
    const size_t first = track.frequency.size();
    track.frequency.resize(first + signal.size());
    track.amplitude.resize(first + signal.size());
    float* frequencies = track.frequency.data() + first;
    float* amplitudes = track.amplitude.data() + first;
    for (const std::complex<float> sample : signal) {
        // sample * conj(previous), written out: the phase step's sine and cosine.
        const float re = sample.real(), im = sample.imag();
        const float turnReal = re * previous_.real() + im * previous_.imag();
        const float turnImaginary = im * previous_.real() - re * previous_.imag();
        previous_ = sample;
        const float frequency = centre_ + phaseAngle(turnImaginary, turnReal) * toHz_;
        *frequencies++ = std::clamp(frequency, low_, high_);
        *amplitudes++ = std::sqrt(re * re + im * im);
    }
}
