// Installing and removing the transmission handlers. Everything a handler
// reads is written before it is installed: a tick that falls between the
// installation and the new count is already served by the new handler.
#include "signal_clock.h"

SignalClock::SignalClock(PcHardware& hardware, const ToneTable& tones, uint16_t modemPort)
    : hardware_(hardware), savedTimerVector_(hardware.timerVector()) {
    state_.hardware = &hardware;
    state_.tones = &tones;
    state_.modemPort = modemPort;
}

SignalClock::~SignalClock() {
    if (handlerInstalled_) restoreTimer();
}

void SignalClock::startSampleClock(LineRing& ring, SampleClock clock) {
    state_.ring = &ring;
    state_.slots = ring.slotBase();
    state_.pixelsPerLine = ring.pixelsPerLine();
    state_.sampleReload = clock.sampleReload;
    state_.fractionStep = clock.fractionStep;
    state_.fractionAccumulator.store(0);
    hardware_.setTimerVector({modemPath() ? modemPictureHandler : speakerPictureHandler, &state_});
    handlerInstalled_ = true;
    hardware_.loadTimer0(clock.sampleReload);
}

void SignalClock::startTwoTone(uint16_t count) {
    state_.toneToggle.store(0);
    state_.tickCount.store(0);
    handlerInstalled_ = true;
    if (modemPath()) {
        hardware_.setTimerVector({modemTwoToneHandler, &state_});
    } else {
        // Both gate bits on; the first tick sets the tone.
        hardware_.setTimerVector({speakerTwoToneHandler, &state_});
        hardware_.speakerOn();
    }
    hardware_.loadTimer0(count);
}

void SignalClock::restoreTimer() {
    hardware_.loadTimer0(0);
    hardware_.interruptsOff();
    hardware_.setTimerVector(savedTimerVector_);
    hardware_.interruptsOn();
    handlerInstalled_ = false;
}
