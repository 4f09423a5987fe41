// The first stage of the receiver's front end: brings the audio from the
// input rate down to the working rate of about 11 kHz, where all later
// filtering is done at a fraction of the input rate's cost. It only has to
// stop what would alias into the band that later stages look at, so its
// edge is wide and its filter short. At an input rate near the working
// rate it passes the audio through untouched.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "decimating_low_pass.h"

// The working rate's divisor of an input rate: of the whole factors that
// divide it into a whole working rate of at least 10 kHz, the one that
// brings it nearest 11025 Hz (12000 Hz for 48 and 96 kHz, 16000 Hz for
// 32 kHz), 1 at 11025 Hz and below.
size_t workingDecimation(unsigned inputRate);

class AudioDecimator {
public:
    // Passes 0 .. passEdge Hz flat; what lies above it is only stopped as
    // far as it would alias into that band.
    AudioDecimator(unsigned inputRate, double passEdge);

    size_t decimation() const { return decimation_; }
    double outputRate() const { return rate_; }
    // Seconds of input at which output k stands: firstTime() + k / outputRate().
    double firstTime() const;

    // The output for the next samples: the samples themselves when there is
    // no decimation, else a buffer held until the next push.
    std::span<const float> push(std::span<const float> audio);

private:
    size_t decimation_;
    double inputRate_, rate_;
    std::optional<RealDecimatingLowPass> filter_;
    std::vector<float> output_;
};
