// What the demodulator hands on to every later stage (APT, phasing, lines):
// one entry per working sample.
#pragma once

#include <vector>

struct FrequencyTrack {
    double rate = 0;                // working samples per second
    double firstTime = 0;           // seconds of input at which entry 0 stands (filter delay)
    std::vector<float> frequency;   // instantaneous frequency in Hz
    std::vector<float> amplitude;   // envelope of the band-passed signal
};
