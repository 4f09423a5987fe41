// The timer counts of a transmission, worked out once per tone sequence so
// that the interrupt handlers only look values up. Tone divisors: every
// tone torva makes is the timer's input clock divided by a count. The
// sample clock: the channel 0 period of one Sample, split into a whole
// count and a 15-bit fraction, so that a line of pixelsPerLine Samples
// lasts 60 / linesPerMinute seconds on average.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "settings_file.h"

// One speaker divisor per Sample: entry 63 is the white tone, entry 0 the
// black tone, falling in 63 equal integer frequency steps between them.
using ToneTable = std::array<uint16_t, 64>;

ToneTable buildToneTable(int32_t timerClock, uint16_t whiteFrequency, uint16_t frequencySwing);

// The channel 0 count of a two-tone signal of rate cycles per second: the
// clock ticks twice per cycle, once for the black half and once for the white.
uint16_t twoToneDivisor(int32_t timerClock, unsigned rate);

// The highest speaker tone of a transmission with these settings, as the
// timer makes it (input clock / divisor): the white tone, both as the steady
// carrier and as the tone table's entry 63, rounded up to whole hertz. 0 on
// the D/A modem's path, whose levels are no tone.
unsigned highestTone(const HardwareSettings& hardware, const TransmitParameters& parameters);
// The lowest sample rate that carries a tone of frequency hertz below its
// Nyquist frequency (half the rate).
unsigned rateForTone(unsigned frequency);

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
