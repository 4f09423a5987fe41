// Tone divisors: every tone torva makes is the timer's input clock divided
// by a count, and these are the counts. The divisions happen here, once per
// tone sequence, so that the interrupt handlers only look values up.
#pragma once

#include <array>
#include <cstdint>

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
