// SimulatedPc: the PC hardware of torva as an event-driven simulation.
//
// An 8254 timer with the real PC's input clock of 1193182 Hz (a constant of
// the machine, not the timerClock setting): channel 0 counts down by 2 per
// input clock in square-wave mode, interrupts once per count (0 = 65536) and
// takes a newly loaded count at its next reload; channel 2 and the speaker
// gate make the tone input clock / divisor. The timer interrupt calls what
// vector 8 holds; at start that is the machine's own system tick handler,
// whose ticks (about 18.2 a second) the millisecond wait counts.
//
// Virtual time is an integer count of input clocks. The machine jumps from
// one channel 0 expiry or audio sample instant to the next; it never steps
// through single clocks. The audio (speaker tone or the held level of the
// D/A modem on the printer port) is rendered into the AudioSink.
//
// Pacing:
//   foreground  no thread; every foreground wait (idle, waitMilliseconds)
//               advances the machine itself. Files and tests: as fast as the
//               CPU allows, the same input always giving the same output.
//   soundDevice a machine thread renders blocks into the sink's blocking
//               write, so the sound card's clock paces virtual time.
//   wallClock   a machine thread sleeps until each interrupt's wall-clock
//               instant (--realtime, and a real parallel port whose bytes
//               must leave at their instants).
// With a machine thread, handlers run on that thread and the foreground's
// waits sleep briefly instead of spinning. Every foreground wait first asks
// the key source to show the screen, so that what was drawn is seen while
// the machine waits. With foreground pacing the machine
// belongs to one thread (now() excepted, which any thread may read).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "audio_renderer.h"
#include "pc_hardware.h"

class AudioSink;
class KeySource;

// The kinds of output writes the machine records.
enum class OutputKind : uint8_t {
    timer0Load,    // port 0x40: the count as written (0 = 65536)
    timer2Load,    // port 0x42: the speaker divisor
    timerMode,     // port 0x43: a mode command (0xB6 from steadyTone)
    speakerGate,   // port 0x61: the byte written back (bits 0 and 1: gate and data)
    printerData,   // port = printer base: the data register byte
    modemControl,  // port = serial base + 4: the modem control register
};

struct OutputWrite {
    uint64_t time;  // virtual time in input clocks
    OutputKind kind;
    uint16_t port;
    uint16_t value;
    friend bool operator==(const OutputWrite&, const OutputWrite&) = default;
};

enum class Pacing : uint8_t { foreground, soundDevice, wallClock };

struct MachineOptions {
    unsigned sampleRate = 48000;  // of the rendered audio
    Waveform waveform = Waveform::sine;
    Pacing pacing = Pacing::foreground;
};

// A real device behind a simulated port: the serial port's modem control
// lines (the transmitter key), the printer port's data register (the D/A
// modem). Written after the simulated port, with the port's base address.
class PortDevice {
public:
    virtual ~PortDevice() = default;
    virtual void write(uint16_t base, uint8_t value) = 0;
};

class SimulatedPc final : public PcHardware {
public:
    static constexpr uint32_t kInputClock = kPcInputClock;

    // audio may be null (no audio, for tests); keys may be null (no key ever waits).
    SimulatedPc(AudioSink* audio, KeySource* keys, MachineOptions options = {});
    ~SimulatedPc() override;
    SimulatedPc(const SimulatedPc&) = delete;
    SimulatedPc& operator=(const SimulatedPc&) = delete;

    void setKeySource(KeySource* keys);
    // Real devices behind the serial and printer ports (null: none). Set
    // before start().
    void setSerialDevice(PortDevice* device);
    void setPrinterDevice(PortDevice* device);
    // Starts the machine thread for soundDevice and wallClock pacing; does
    // nothing for foreground pacing.
    void start();
    // Stops the machine thread, hands the rendered audio to the sink and
    // finishes it. The destructor does this too.
    void stop();

    // True once the audio sink has refused samples (a full disk, a closed
    // pipe, a sound device gone). From then on a key counts as waiting, so
    // that a transmission ends as a key would end it: the rest of the
    // sequence runs without waits and the transmitter is released.
    bool audioFailed() const { return audioFailed_.load(std::memory_order_acquire); }

    // Virtual time in input clocks; safe from any thread.
    uint64_t now() const;
    // System ticks counted by the machine's own tick handler.
    uint32_t systemTicks() const;
    // The system tick handler that vector 8 holds at start.
    TimerHandler systemTickHandler();

    // Advances virtual time with foreground pacing (tests): interrupts are
    // handled as they fall due and audio is rendered on the way.
    void runFor(uint64_t clocks);
    void runUntil(uint64_t time);

    // The record of output writes (off at start). Read it with foreground pacing only.
    void recordWrites(bool on);
    void clearWrites();
    const std::vector<OutputWrite>& writes() const;

    // PcHardware
    void loadTimer0(uint16_t count) override;
    uint16_t readTimer0() override;
    void loadTimer2(uint16_t divisor) override;
    void speakerOn() override;
    void speakerOff() override;
    void steadyTone(unsigned frequency) override;
    void endOfInterrupt() override;
    TimerHandler timerVector() override;
    void setTimerVector(TimerHandler handler) override;
    void interruptsOff() override;
    void interruptsOn() override;
    void printerPort(uint16_t base, uint8_t value) override;
    void serialModemControl(uint16_t base, uint8_t value) override;
    void waitMilliseconds(unsigned ms) override;
    bool keyWaiting() override;
    void idle() override;
    void idleWhile(IndexWait wait) override;

private:
    struct MachineLock {
        explicit MachineLock(SimulatedPc& pc) : pc_(pc) { pc_.lockMachine(); }
        ~MachineLock() { pc_.unlockMachine(); }
        MachineLock(const MachineLock&) = delete;
        MachineLock& operator=(const MachineLock&) = delete;
        SimulatedPc& pc_;
    };
    void lockMachine();
    void unlockMachine();
    static void systemTick(void* context);
    void record(OutputKind kind, uint16_t port, uint16_t value);
    void writeSpeakerPort(uint8_t value);
    // Advances to `time`, rendering audio and handling every interrupt that
    // falls due on the way (one at `time` included). Caller holds machine_.
    void advanceTo(uint64_t time);
    void deliverInterrupt();
    uint64_t nextInterruptTime() const;
    // Renders the queued tone changes and the audio up to now.
    void catchUpAudio();
    void flushAudio();
    // Hands samples to the sink and notes a refusal; true when taken.
    bool writeAudio(std::span<const int16_t> samples);
    void machineLoop();
    void waitForInterrupt(uint64_t handledBefore);
    uint64_t nextBlockEnd() const;
    void announceProgress();
    KeySource* keySource();
    // Every foreground wait starts with this: the operator sees what was drawn.
    void showScreen();

    AudioSink* audio_;
    KeySource* keys_;
    MachineOptions options_;
    PortDevice* serialDevice_ = nullptr;
    PortDevice* printerDevice_ = nullptr;

    // Everything below is the machine's state. With a machine thread it is
    // guarded by machine_, which handlers re-enter from their own calls;
    // interruptsOff holds it until interruptsOn, so no handler runs in between.
    mutable std::recursive_mutex machine_;
    std::atomic<uint64_t> now_{0};
    std::atomic<uint32_t> systemTicks_{0};
    std::atomic<uint64_t> interruptsHandled_{0};
    std::atomic<bool> audioFailed_{false};

    // Channel 0: the count in effect, a count waiting for the next reload,
    // and the instant of the last reload.
    uint32_t timer0Reload_ = kSystemTickCount;
    uint32_t timer0Pending_ = 0;  // 0: nothing waiting
    uint64_t lastReload_ = 0;

    TimerHandler vector_;
    bool interruptsMasked_ = false;
    bool inService_ = false;         // an interrupt awaits its end of interrupt
    bool interruptPending_ = false;  // one fell due while masked or in service
    uint8_t port61_ = 0;

    AudioRenderer renderer_;
    std::vector<int16_t> block_;
    uint64_t renderDue_ = 0;  // render at the first interrupt from this time on

    bool recording_ = false;
    std::vector<OutputWrite> writes_;

    // The machine thread tells waiting foreground code that time has moved on.
    std::mutex progressMutex_;
    std::condition_variable progress_;
    std::atomic<bool> running_{false};
    std::thread machineThread_;
};
