// FM demodulation of a picture transmission: the audio is brought to a
// working rate of about 11 kHz by a short anti-alias filter (audio_decimator.h),
// mixed down around the centre of the carrier range and low-passed there
// (which together make the band-pass around the carrier), and the
// instantaneous frequency is taken from the phase step of the complex
// signal between two working samples. The band-pass, whose edge is narrow
// and which needs many taps, runs at the working rate whatever the input
// rate: a 48 kHz recording costs little more than an 11 kHz one.
//
// The demodulator is fed in pieces of any size and keeps its state between
// them, so a file or a sound card stream goes through the same code; the
// tracks it produces are what every later stage (APT, phasing, lines)
// works on.
#pragma once

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

#include "audio_decimator.h"
#include "decimating_low_pass.h"
#include "discriminator.h"
#include "frequency_track.h"
#include "mixer.h"

struct DemodulatorSetup {
    unsigned inputRate = 0;     // audio samples per second
    double centre = 1900;       // Hz, middle of the carrier range
    double halfBandwidth = 1000;  // Hz either side of the centre that pass
    // Discriminator output is limited to this range around the centre, so a
    // click in deep noise moves a pixel by a bounded amount only.
    double limit = 1200;
    // Width of the filter's edge: a wide edge makes a short, cheap filter,
    // good enough for finding tones and phasing.
    double transition = 400;
};

class FmDemodulator {
public:
    explicit FmDemodulator(const DemodulatorSetup& setup);

    // The working rate: the input rate divided by a whole factor.
    double workingRate() const { return front_.outputRate(); }
    // Seconds of input at which the first working sample stands.
    double firstTime() const;
    // Demodulates the next audio samples and appends to track.
    void push(std::span<const float> audio, FrequencyTrack& track);

private:
    DemodulatorSetup setup_;
    AudioDecimator front_;
    Mixer mixer_;
    DecimatingLowPass lowPass_;
    Discriminator discriminator_;
    // One piece's mixed samples and filtered outputs, reused.
    std::vector<float> mixedReal_, mixedImaginary_;
    std::vector<std::complex<float>> filtered_;
};

// Demodulates a whole recording at once.
FrequencyTrack demodulate(std::span<const float> audio, const DemodulatorSetup& setup);
