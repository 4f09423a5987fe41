// The sample clock: the channel 0 period of one Sample, split into a whole
// count and a 15-bit fraction, so that a line of pixelsPerLine Samples
// lasts 60 / linesPerMinute seconds on average.
#pragma once

#include <cstdint>
#include <optional>

struct SampleClock {
    uint16_t sampleReload = 0;  // whole timer counts per Sample
    uint16_t fractionStep = 0;  // the rest, in 1/32768 of a count (0..32767)
};

// Counts per Sample = timerClock / linesPerMinute * 60 / pixelsPerLine.
// Empty when that period cannot be made: its whole part does not fit the
// 16-bit counter or is below 2 counts (or the line has no pixels), so the
// line rate cannot be sent with this picture width at all.
std::optional<SampleClock> computeSampleClock(int32_t timerClock, uint16_t linesPerMinute,
                                              uint16_t pixelsPerLine);
