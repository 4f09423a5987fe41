// The discriminator: the instantaneous frequency of a complex signal at the
// working rate, from the phase step between two successive samples, and
// its envelope. The signal is the carrier mixed down by centre; the
// frequency is given back in Hz of the audio. Fed in pieces of any size.
#pragma once

#include <complex>
#include <span>

#include "frequency_track.h"

class Discriminator {
public:
    // limit: Hz either side of centre the output is kept to, so a click in
    // deep noise moves a pixel by a bounded amount only.
    Discriminator(double centre, double rate, double limit);

    // Appends one frequency and one amplitude per sample; the frequency of
    // sample i stands between samples i - 1 and i (the first against silence).
    void push(std::span<const std::complex<float>> signal, FrequencyTrack& track);

private:
    float centre_, toHz_, low_, high_;
    std::complex<float> previous_{0, 0};
};

// atan2(y, x) to within 1e-5 rad.
float phaseAngle(float y, float x);
