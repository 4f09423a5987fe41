// The tone table and the two-tone divisor, in 32-bit integer arithmetic
// truncating toward zero, as the divisors have always been formed; the
// sample period in floating point.
#include "tone_clock.h"

#include <algorithm>
#include <cmath>

#include "pc_clock.h"

ToneTable buildToneTable(int32_t timerClock, uint16_t whiteFrequency, uint16_t frequencySwing) {
    ToneTable table{};
    for (int32_t i = 0; i < 64; ++i) {
        int32_t frequency = whiteFrequency - (int32_t{frequencySwing} * i) / 63;
        // The settings keep every tone at 100 Hz or more; a swing wider than
        // the white frequency could only come from bypassing them, and must
        // not divide by zero.
        if (frequency < 1) frequency = 1;
        table[63 - i] = static_cast<uint16_t>(timerClock / frequency);
    }
    return table;
}

uint16_t twoToneDivisor(int32_t timerClock, unsigned rate) {
    const int32_t r = static_cast<int32_t>(rate & 0x3FF);
    // Every rate the settings allow lies below 1024; a rate whose low bits
    // are all 0 gets the slowest count (65536) instead of a division by zero.
    if (r == 0) return 0;
    return static_cast<uint16_t>(timerClock / (2 * r));
}

unsigned highestTone(const HardwareSettings& hardware, const TransmitParameters& parameters) {
    if (hardware.modemPort != 0) return 0;
    const ToneTable table =
        buildToneTable(hardware.timerClock, parameters.whiteFrequency, parameters.frequencySwing);
    uint32_t smallest = table[63] == 0 ? 65536u : table[63];
    const unsigned white = parameters.whiteFrequency;
    if (white > 18) smallest = std::min(smallest, kSteadyToneClock / white);
    smallest = std::max<uint32_t>(smallest, 1);
    // The speaker's tone comes from the real input clock, whatever the
    // timerClock setting believes.
    return (kPcInputClock + smallest - 1) / smallest;
}

unsigned rateForTone(unsigned frequency) { return 2 * frequency + 1; }

// The sample period: the operations in extended precision, in the order
// that fixes the last bits of the fraction, and the result rounded to a
// double before it is split.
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
