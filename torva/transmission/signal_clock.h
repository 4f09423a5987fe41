// SignalClock: timer channel 0 and vector 8 during a transmission. It
// installs the picture or two-tone handler with its state and puts the
// standard timer back afterwards.
//
// The timer is in one of three states: standard (the system tick, count
// 65536, the vector found when the clock was made), picture clock (from
// startSampleClock to restoreTimer) and two-tone clock (from startTwoTone
// to restoreTimer). While a handler is installed the system tick stands
// still, so millisecond waits belong to the standard state only.
#pragma once

#include <cstdint>

#include "line_ring.h"
#include "pc_hardware.h"
#include "tone_clock.h"
#include "sample_handlers.h"

class SignalClock {
public:
    // Remembers the vector in place now, the standard one: every sequence
    // starts and ends in the standard state. modemPort 0 selects the
    // speaker handlers, any other value the modem handlers on that port.
    SignalClock(PcHardware& hardware, const ToneTable& tones, uint16_t modemPort);
    // A handler still installed is taken out: it points at this clock's state.
    ~SignalClock();
    SignalClock(const SignalClock&) = delete;
    SignalClock& operator=(const SignalClock&) = delete;

    // Starts the picture clock on a primed ring: the handler begins with
    // slot readIndex, Sample sampleIndex, once the current period ends.
    void startSampleClock(LineRing& ring, SampleClock clock);
    // Starts the two-tone clock with tickCount and toneToggle at 0 (and, on
    // the speaker path, the speaker on); the first tick sends black.
    void startTwoTone(uint16_t count);
    // Two-tone ticks since startTwoTone.
    int16_t tickCount() const { return state_.tickCount.load(std::memory_order_acquire); }
    // Channel 0 back to 65536 and the standard vector back in place.
    void restoreTimer();

    bool modemPath() const { return state_.modemPort != 0; }

private:
    PcHardware& hardware_;
    TimerHandler savedTimerVector_;
    SignalState state_;
    bool handlerInstalled_ = false;
};
