// APT tones: black and white alternating at a steady rate. They are found by
// their alternation rate in blocks of a quarter second; a tone counts once
// blocks of one steady rate add up to two seconds. Blocks where the carrier
// has faded are bridged, so a fade inside a tone neither cuts it nor makes
// two tones of it, and picture content (stripes, edges) never alternates
// regularly for that long.
#pragma once

#include <vector>

#include "fm_demodulator.h"

struct AptTone {
    double rate = 0;    // alternations (black-white cycles) per second
    double start = 0;   // seconds: first change of the tone
    double end = 0;     // seconds: last change of the tone
    double middle = 0;  // Hz, between the black and the white of the tone
    double swing = 0;   // Hz, white minus black as the tone reaches them
};

struct AptSearch {
    double minimumRate = 15;
    double maximumRate = 750;
    double sustained = 2.0;  // seconds of steady tone that make an APT tone
    double longestGap = 1.5;  // seconds of fade or disturbance bridged inside a tone
};

// Every APT tone of the track, in order of time.
std::vector<AptTone> findAptTones(const FrequencyTrack& track, const AptSearch& search = {});
