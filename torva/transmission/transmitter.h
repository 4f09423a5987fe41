// Transmitter: the engine of one transmission. It holds the settings the
// transmission was started with, the tone table built from them and the
// signal clock, and makes the signal pieces every sequence is built from:
// the steady carriers, the two-tone signals and the waits between them.
#pragma once

#include <cstdint>

#include "settings_file.h"
#include "pc_hardware.h"
#include "shutdown.h"
#include "signal_clock.h"
#include "tone_clock.h"

class Transmitter {
public:
    // Builds the tone table from the settings.
    Transmitter(PcHardware& hardware, const HardwareSettings& settings,
                const TransmitParameters& parameters);
    Transmitter(const Transmitter&) = delete;
    Transmitter& operator=(const Transmitter&) = delete;

    PcHardware& hardware() { return hardware_; }
    const HardwareSettings& settings() const { return settings_; }
    const TransmitParameters& parameters() const { return parameters_; }
    const ToneTable& tones() const { return tones_; }
    SignalClock& clock() { return clock_; }

    // Only asks; the key stays waiting, so every later test of the same
    // sequence succeeds at once.
    bool keyWaiting() { return hardware_.keyWaiting(); }
    // True once the picture is to end: a key, or the wish that it end
    // cleanly, with the APT stop tone after it (the first Ctrl-C of a
    // headless send). Only the start of a transmission and its picture
    // give way to that wish; the tail runs in full unless a key comes.
    bool pictureEnding() { return keyWaiting() || finishRequested(); }

    // What ends a wait or a two-tone signal early besides its own end.
    enum class Until { key, pictureEnd };

    // Steady carriers: Sample 63 or 0 on the modem path, a steady speaker
    // tone of the white or black frequency otherwise.
    void steadyWhite();
    void steadyBlack();
    // The speaker off, on both paths.
    void silence();

    // Waits ms milliseconds of the system tick, or not at all when a key
    // is waiting; a key that comes during the wait ends it (and with
    // Until::pictureEnd the wish that the picture end).
    void waitUnlessKey(unsigned ms, Until until = Until::key);

    // Black and white alternately, one two-tone tick each, at rate cycles
    // per second, for cycles cycles or until a key is waiting (or, with
    // Until::pictureEnd, the picture is to end); returns with the standard
    // timer restored. The last tone or Sample stays.
    void sendTwoTone(unsigned rate, int cycles, Until until = Until::key);

private:
    bool ends(Until until) { return until == Until::key ? keyWaiting() : pictureEnding(); }

    PcHardware& hardware_;
    HardwareSettings settings_;
    TransmitParameters parameters_;
    ToneTable tones_;
    SignalClock clock_;
};
