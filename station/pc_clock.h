// The PC timer's input clock, the one figure the settings file, torva's
// hardware layer and its tone arithmetic share.
#pragma once

#include <cstdint>

// The timer's input clock of every PC, 1193182 Hz. A constant of the
// hardware: the timerClock setting is what the program believes it to be.
inline constexpr uint32_t kPcInputClock = 1193182;
// The clock the steady tones (the carriers, the APT tones) are divided
// from: 1193181, one below the input clock, as the tones were always set.
inline constexpr uint32_t kSteadyToneClock = 1193181;
