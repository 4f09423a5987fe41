// Line starts from the picture itself, for a recording that has neither
// APT tones nor phasing (it begins inside the picture). The line period is
// refined from the drift of lines against the lines some way below them,
// and the line start is the seam of the picture: the one place where
// neighbouring columns do not resemble each other, because there the end
// of one line meets the start of the next.
#pragma once

#include <optional>

#include "fm_demodulator.h"

struct LineSync {
    double start = 0;   // seconds: the start of the first whole line
    double period = 0;  // seconds
};

std::optional<LineSync> syncFromPicture(const FrequencyTrack& track, double from, double to, double nominalPeriod);
