// The sample period in floating point: the operations in extended
// precision, in the order that fixes the last bits of the fraction, and the
// result rounded to a double before it is split.
#include "sample_clock.h"

#include <cmath>

std::optional<SampleClock> computeSampleClock(int32_t timerClock, uint16_t linesPerMinute,
                                              uint16_t pixelsPerLine) {
    if (linesPerMinute == 0 || pixelsPerLine == 0) return std::nullopt;
    const long double extended =
        static_cast<long double>(timerClock) / linesPerMinute * 60.0L / pixelsPerLine;
    const double period = static_cast<double>(extended);
    const double whole = std::trunc(period);
    if (!(whole >= 2.0 && whole <= 65535.0)) return std::nullopt;
    SampleClock clock;
    clock.sampleReload = static_cast<uint16_t>(whole);
    clock.fractionStep = static_cast<uint16_t>((period - whole) * 32768.0);
    return clock;
}
