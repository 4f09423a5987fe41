// The signal pieces of a transmission. Millisecond waits run only in the
// standard timer state, where the system tick they count is running.
#include "transmitter.h"

#include <algorithm>
#include <cstdint>

Transmitter::Transmitter(PcHardware& hardware, const HardwareSettings& settings,
                         const TransmitParameters& parameters)
    : hardware_(hardware),
      settings_(settings),
      parameters_(parameters),
      tones_(buildToneTable(settings.timerClock, parameters.whiteFrequency, parameters.frequencySwing)),
      clock_(hardware, tones_, settings.modemPort) {}

void Transmitter::steadyWhite() {
    if (clock_.modemPath())
        hardware_.printerPort(settings_.modemPort, 63);
    else
        hardware_.steadyTone(parameters_.whiteFrequency);
}

void Transmitter::steadyBlack() {
    if (clock_.modemPath()) {
        hardware_.printerPort(settings_.modemPort, 0);
        return;
    }
    const int black = int{parameters_.whiteFrequency} - int{parameters_.frequencySwing};
    hardware_.steadyTone(static_cast<unsigned>(std::max(black, 0)));
}

void Transmitter::silence() { hardware_.speakerOff(); }

void Transmitter::sendTwoTone(unsigned rate, int cycles, Until until) {
    clock_.startTwoTone(twoToneDivisor(settings_.timerClock, rate));
    const int ticks = 2 * cycles;
    while (!ends(until) && clock_.tickCount() < ticks) hardware_.idle();
    clock_.restoreTimer();
}

void Transmitter::waitUnlessKey(unsigned ms, Until until) {
    // The millisecond wait counts system ticks: ms covers this many of
    // them, rounded up. Waiting for them one at a time, with a key test
    // before each, lets a key end the wait at the next tick; a wait of one
    // millisecond is a wait for the next tick.
    uint64_t ticks = systemTicksCovering(ms);
    for (; ticks > 0 && !ends(until); --ticks) hardware_.waitMilliseconds(1);
}
