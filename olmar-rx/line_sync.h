// Line starts from the picture itself, for a transmission without phasing
// (a recording that begins inside the picture, or a sender that sends
// none). The line period is the standard one at which successive lines of
// the picture resemble each other most (a chart's vertical structure), then
// refined from the drift of lines against the lines far below them; the
// line start is the seam of the picture: the one place where neighbouring
// columns do not resemble each other, because there the end of one line
// meets the start of the next.
#pragma once

#include <optional>
#include <span>

#include "fm_demodulator.h"

struct LineSync {
    double start = 0;   // seconds: the start of the first whole line
    double period = 0;  // seconds
};

// Below this mean correlation of successive lines there is no picture to
// take the lines from.
constexpr double kLeastLineLikeness = 0.5;

// Of the periods, the one at which lines resemble each other most; of a
// period and its double that resemble about as much, the shorter (a line
// read as two is no line). Nullopt when none reaches kLeastLineLikeness.
std::optional<double> linePeriodOfPicture(const FrequencyTrack& track, double from, double to,
                                          std::span<const double> periods);

std::optional<LineSync> syncFromPicture(const FrequencyTrack& track, double from, double to, double nominalPeriod);
