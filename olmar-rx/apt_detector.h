// APT tones sent as black and white alternating on the carrier at a steady
// rate, found in the demodulated track by the rate of the alternation.
#pragma once

#include <vector>

#include "fm_demodulator.h"
#include "tone_runs.h"

// Every alternation tone of the track, in order of time.
std::vector<AptTone> findAptTones(const FrequencyTrack& track, const AptSearch& search = {});
