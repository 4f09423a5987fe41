// PcHardware: the PC hardware the transmission engine drives, and nothing
// more: the 8254 timer (channel 0 as the sample clock, channel 2 as the
// speaker tone), the speaker gate, the 8259's end of interrupt, the timer
// interrupt vector, interrupt masking, the printer port's data register,
// the serial port's modem control register, the millisecond wait and the
// key test.
//
// The implementation is chosen once at start-up (the simulated PC with a
// sound device or an audio file behind it); the engine never knows which.
#pragma once

#include <atomic>
#include <cstdint>

#include "pc_clock.h"

// Channel 0's count under the standard system tick handler (0 = 65536):
// about 18.2 system ticks per second.
inline constexpr uint32_t kSystemTickCount = 65536;
// The system ticks that cover `ms` milliseconds, rounded up: what the
// millisecond wait counts.
constexpr uint64_t systemTicksCovering(unsigned ms) {
    return (uint64_t{ms} * kPcInputClock + uint64_t{kSystemTickCount} * 1000 - 1) / (uint64_t{kSystemTickCount} * 1000);
}

// What sits in the timer interrupt vector: a plain function and its
// context, so that installing and restoring a handler never allocates.
// What a foreground loop waits for: an index the interrupt handler moves
// (a ring's read index) to leave value, or with untilEqual to reach it.
struct IndexWait {
    const std::atomic<uint16_t>* index = nullptr;
    uint16_t value = 0;
    bool untilEqual = false;
    // A key ends the wait too, so that a transmission stopped by the
    // operator does not first wait out a line. Only a machine that runs in
    // real time heeds it: where the foreground's waits run the machine
    // themselves, no wall-clock time passes in them.
    bool endsOnKey = false;
    bool waiting() const { return (index->load(std::memory_order_acquire) == value) != untilEqual; }
};

struct TimerHandler {
    void (*entry)(void* context) = nullptr;
    void* context = nullptr;
    friend bool operator==(const TimerHandler&, const TimerHandler&) = default;
};

class PcHardware {
public:
    virtual ~PcHardware() = default;

    // Timer channel 0: a new count (0 = 65536) takes effect at the next
    // reload; interrupt 8 comes once per count of input clocks.
    virtual void loadTimer0(uint16_t count) = 0;
    // The running count, falling by 2 per input clock, wrapping at the reload value.
    virtual uint16_t readTimer0() = 0;
    // Timer channel 2: the speaker tone is input clock / divisor.
    virtual void loadTimer2(uint16_t divisor) = 0;
    // Speaker gate and data bits (port 0x61 bits 0 and 1).
    virtual void speakerOn() = 0;
    virtual void speakerOff() = 0;
    // Divisor kSteadyToneClock (1193181) / frequency; 18 Hz or less does nothing.
    virtual void steadyTone(unsigned frequency) = 0;
    // Non-specific end of interrupt to the 8259.
    virtual void endOfInterrupt() = 0;
    // Timer interrupt vector 8. At start it holds the system tick handler.
    virtual TimerHandler timerVector() = 0;
    virtual void setTimerVector(TimerHandler handler) = 0;
    // No handler runs between interruptsOff and interruptsOn.
    virtual void interruptsOff() = 0;
    virtual void interruptsOn() = 0;
    // Data register of the printer port at base (0x378 or 0x278); a Sample uses bits 0 to 5.
    virtual void printerPort(uint16_t base, uint8_t value) = 0;
    // Modem control register at base + 4: 3 = DTR and RTS on (transmitter keyed), 0 = all off.
    virtual void serialModemControl(uint16_t base, uint8_t value) = 0;
    // Returns after ms milliseconds, counted in system ticks; only meaningful
    // with the system tick handler and count 65536 in place.
    virtual void waitMilliseconds(unsigned ms) = 0;
    // True while a key is waiting; the key stays.
    virtual bool keyWaiting() = 0;
    // The foreground calls this in every loop that waits for the interrupt
    // handler (a full ring, a ring being drained). It lets the machine run:
    // it returns after at least one more timer interrupt has been handled,
    // whether or not a key is waiting (a ring must still drain after a key).
    // Without it a foreground loop would spin with virtual time standing still.
    virtual void idle() = 0;
    // idle() until wait is over. A machine that runs the handlers itself
    // can run them back to back here, without a return to the loop for
    // every interrupt.
    virtual void idleWhile(IndexWait wait) {
        while (wait.waiting()) idle();
    }
};
