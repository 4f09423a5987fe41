// Pictures like the charts weather-fax stations send: white paper, black
// lines, a few solid shapes. Each has a feature that no shift of its
// columns or lines repeats, so a received copy can be lined up with it.
#pragma once

#include "rx_test_support.h"

enum class ChartKind {
    clean,    // coast line, a solid block, a diagonal and a label row; no frame
    framed,   // the clean chart inside a 3-pixel black frame near the edges
    grid,     // the framed chart with a grid of lines every 1/16 of the width
    stripes,  // the framed chart with two bands of 8 black/white pairs per line
};

ReceivedPicture chart(ChartKind kind, int width, int lines);
