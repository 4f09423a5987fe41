// Where a picture's rows go as they are made: the GIF decoder's rows of
// colour indices, or the red, green, blue rows of a picture without colour
// map, and where each interlace pass begins.
#pragma once

#include <cstdint>
#include <span>

class RowSink {
public:
    virtual ~RowSink() = default;
    // The pass state begins: 0 or 1 before the first row, then 2, 3 and 4
    // at the start of each further interlace pass. A nonzero result ends the
    // rows with that result.
    virtual int beginPass(int passState) = 0;
    // Row y of the picture is complete: its colour indices, or three bytes
    // red, green, blue per pixel, in the pass state begun last.
    virtual void row(std::span<const uint8_t> pixels, int y, int passState) = 0;
};
