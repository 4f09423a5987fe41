// The timer speed figure of the main screen: how many times per second a
// fixed stretch of work would run, counted in channel 0 counts of the PC
// timer. A bigger number means a faster PC; nothing else uses it.
#pragma once

#include <cstdint>

#include "pc_hardware.h"

// The figure for a stretch that took `elapsedCounts` channel 0 counts:
// (2 x timerClock) / elapsed, with elapsed taken as at least 76, as a
// signed 16-bit figure (its low 16 bits).
int16_t timerSpeedFigure(int32_t timerClock, uint32_t elapsedCounts);

// Waits 200 ms, then times the reference stretch with interrupts off. The
// host's steady clock stands in for the channel 0 counter, which the
// simulated PC cannot show at the speed of real work.
int16_t measureTimerSpeed(PcHardware& hardware, int32_t timerClock);
