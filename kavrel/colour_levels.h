// The levels of rows of red, green, blue pixels (pictures without colour
// map, each pixel its own colour map entry): the grey level greyLevel gives
// its colour, or with -s its components shifted to the level depth. A row
// of 1600 pixels is converted for every row of a photo, so the levels are
// computed sixteen or thirty-two pixels at a time where the processor can.
// Every path gives the same levels.
#pragma once

#include <cstddef>
#include <cstdint>

// The grey level of each of count pixels (3 bytes each) at 16 or 64 levels:
// exactly greyLevel(red, green, blue, sixtyFourLevels).
void greyLevelsOfPixels(const uint8_t* rgb, size_t count, bool sixtyFourLevels, uint8_t* levels);

// Each component of each of count pixels shifted right by shift: red to
// levels[0 .. count), green to levels[count .. 2 count), blue behind them.
void componentLevelsOfPixels(const uint8_t* rgb, size_t count, int shift, uint8_t* levels);

// The paths without vector instructions.
void greyLevelsOfPixelsPortable(const uint8_t* rgb, size_t count, bool sixtyFourLevels, uint8_t* levels);
void componentLevelsOfPixelsPortable(const uint8_t* rgb, size_t count, int shift, uint8_t* levels);

#if defined(__SSE2__)
// Thirty-two pixels per step: their bytes are sorted into red, green and
// blue vectors, the weighted sums are taken in 16-bit lanes.
void greyLevelsOfPixelsSse2(const uint8_t* rgb, size_t count, bool sixtyFourLevels, uint8_t* levels);
void componentLevelsOfPixelsSse2(const uint8_t* rgb, size_t count, int shift, uint8_t* levels);
#endif
