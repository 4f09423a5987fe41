// Measuring the timer speed figure.
#include "timer_speed.h"

#include <algorithm>
#include <chrono>


namespace {

// Channel 0 in its square-wave mode counts down by two per input clock.
constexpr uint64_t kCountsPerSecond = 2ull * kPcInputClock;
constexpr uint32_t kShortestStretch = 76;
// The counter cannot tell a longer stretch from a shorter one; beyond it the
// figure would be meaningless, so a stretch held up that long is cut there.
constexpr uint32_t kLongestStretch = 65535;

// The work being timed; volatile so that the compiler keeps all of it.
void referenceStretch() {
    volatile uint16_t x = 0;
    for (int round = 0; round < 15; ++round) x = static_cast<uint16_t>((x >> 5) * 23 + 1137);
}

}  // namespace

int16_t timerSpeedFigure(int32_t timerClock, uint32_t elapsedCounts) {
    const int64_t elapsed = elapsedCounts < kShortestStretch ? kShortestStretch : elapsedCounts;
    // The figure is a signed word, the low 16 bits of the quotient: beyond
    // 32767 (a timer clock above about 1245000 Hz with the shortest stretch)
    // it is negative, so 2 x 1400000 / 76 = 36842 is -28694.
    const uint16_t low = static_cast<uint16_t>((2 * static_cast<int64_t>(timerClock)) / elapsed);
    return static_cast<int16_t>(low);
}

int16_t measureTimerSpeed(PcHardware& hardware, int32_t timerClock) {
    using Clock = std::chrono::steady_clock;
    hardware.waitMilliseconds(200);
    hardware.interruptsOff();
    const Clock::time_point start = Clock::now();
    referenceStretch();
    // The stretch ends with seven reads of the counter.
    Clock::time_point end = start;
    for (int read = 0; read < 7; ++read) end = Clock::now();
    hardware.interruptsOn();

    // A second is far beyond the longest stretch; the clamp keeps the product in range.
    const int64_t nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
    const uint64_t clamped = static_cast<uint64_t>(std::clamp<int64_t>(nanoseconds, 0, 1000000000));
    const uint64_t counts = clamped * kCountsPerSecond / 1000000000ull;
    return timerSpeedFigure(timerClock, counts > kLongestStretch ? kLongestStretch : static_cast<uint32_t>(counts));
}
