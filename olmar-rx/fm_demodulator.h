// FM demodulation of a picture transmission: the audio is mixed down around
// the centre of the carrier range, low-passed (which together make the
// band-pass around the carrier), decimated to a working rate of about
// 11 kHz, and the instantaneous frequency is taken from the phase step of
// the complex (analytic) signal between two working samples.
//
// The demodulator is fed in pieces of any size, so a file or a sound card
// stream goes through the same code; the tracks it produces are what every
// later stage (APT, phasing, lines) works on.
#pragma once

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

// What the demodulator hands on: one entry per working sample.
struct FrequencyTrack {
    double rate = 0;                // working samples per second
    double firstTime = 0;           // seconds of input at which entry 0 stands (filter delay)
    std::vector<float> frequency;   // instantaneous frequency in Hz
    std::vector<float> amplitude;   // envelope of the band-passed signal
};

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
    double workingRate() const { return double(setup_.inputRate) / decimation_; }
    // Demodulates the next audio samples and appends to track.
    void push(std::span<const float> audio, FrequencyTrack& track);

private:
    DemodulatorSetup setup_;
    size_t decimation_ = 1;
    std::vector<float> taps_;
    // Mixed samples, real and imaginary parts apart (so the filter loop
    // vectorises), each kept twice in a row so that the filter always reads
    // a contiguous window (history[i] == history[i + taps]).
    std::vector<float> historyReal_, historyImaginary_;
    size_t position_ = 0;
    size_t phase_ = 0;  // input samples since the last working sample
    std::complex<double> oscillator_{1, 0};
    std::complex<double> oscillatorStep_{1, 0};
    size_t sinceRenormalise_ = 0;
    std::complex<float> previous_{0, 0};
};

// Demodulates a whole recording at once.
FrequencyTrack demodulate(std::span<const float> audio, const DemodulatorSetup& setup);
