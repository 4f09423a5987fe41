// The simulated PC: timer, interrupt controller, speaker gate and ports, and
// the pacing of virtual time (see simulated_pc.h).
#include "simulated_pc.h"

#include <chrono>

#include "audio_sink.h"
#include "key_source.h"

namespace {


constexpr size_t kFileBlock = 65536;  // samples handed to a file sink at once (128 KiB)
constexpr size_t kDeviceBlock = 256;  // samples per machine step on a sound device (about 5 ms)
// Samples per machine step when the wall clock paces a file: nobody listens
// live, so fewer, longer steps keep a real-time transmission cheap.
constexpr size_t kWallClockBlock = 1024;
// A foreground wait is woken by the machine thread after every block; this
// only bounds it, e.g. for a key that arrives meanwhile.
constexpr auto kForegroundNap = std::chrono::milliseconds(10);
constexpr auto kLongestSleep = std::chrono::milliseconds(10);  // so that stop() is heard soon

constexpr uint32_t fullCount(uint16_t count) { return count == 0 ? 65536u : count; }

}  // namespace

// Only a machine thread needs the lock; a machine run by the foreground alone
// goes without (the handlers run between its ticks many thousand times a second).
void SimulatedPc::lockMachine() {
    if (options_.pacing != Pacing::foreground) machine_.lock();
}

void SimulatedPc::unlockMachine() {
    if (options_.pacing != Pacing::foreground) machine_.unlock();
}

SimulatedPc::SimulatedPc(AudioSink* audio, KeySource* keys, MachineOptions options)
    : audio_(audio),
      keys_(keys),
      options_(options),
      vector_{&SimulatedPc::systemTick, this},
      renderer_(options.sampleRate, options.waveform) {}

SimulatedPc::~SimulatedPc() { stop(); }

void SimulatedPc::setKeySource(KeySource* keys) {
    MachineLock lock(*this);
    keys_ = keys;
}

void SimulatedPc::setSerialDevice(PortDevice* device) {
    MachineLock lock(*this);
    serialDevice_ = device;
}

void SimulatedPc::setPrinterDevice(PortDevice* device) {
    MachineLock lock(*this);
    printerDevice_ = device;
}

void SimulatedPc::start() {
    if (options_.pacing == Pacing::foreground || running_) return;
    running_ = true;
    machineThread_ = std::thread(&SimulatedPc::machineLoop, this);
}

void SimulatedPc::stop() {
    if (machineThread_.joinable()) {
        running_ = false;
        machineThread_.join();
    }
    MachineLock lock(*this);
    flushAudio();
    if (audio_) audio_->finish();
}

uint64_t SimulatedPc::now() const { return now_.load(std::memory_order_acquire); }

uint32_t SimulatedPc::systemTicks() const { return systemTicks_.load(std::memory_order_acquire); }

TimerHandler SimulatedPc::systemTickHandler() { return {&SimulatedPc::systemTick, this}; }

// The system's own timer interrupt: one more tick of the time of day.
void SimulatedPc::systemTick(void* context) {
    auto* pc = static_cast<SimulatedPc*>(context);
    pc->systemTicks_.store(pc->systemTicks_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    pc->endOfInterrupt();
}

// ---- advancing virtual time ----
//
// Only the code that holds the machine (a machine thread, or the foreground
// alone) advances it and changes its counters; other threads only read
// them. So the counters are stepped by a plain load and store, with no
// locked instruction at every interrupt.

uint64_t SimulatedPc::nextInterruptTime() const { return lastReload_ + timer0Reload_; }

void SimulatedPc::advanceTo(uint64_t time) {
    for (;;) {
        uint64_t next = nextInterruptTime();
        if (next > time) break;
        now_.store(next, std::memory_order_release);
        // Channel 0 reaches the end of its count: it takes a waiting count and interrupts.
        lastReload_ = next;
        if (timer0Pending_ != 0) {
            timer0Reload_ = timer0Pending_;
            timer0Pending_ = 0;
        }
        if (interruptsMasked_ || inService_)
            interruptPending_ = true;
        else
            deliverInterrupt();
        // The tone changes are rendered once many have gathered, or a
        // block's time has passed; a file sink then takes the audio in
        // large blocks.
        if (audio_ && (renderer_.changesFull() || next >= renderDue_)) {
            renderer_.renderUntil(next, block_);
            renderDue_ = renderer_.timeOfSample(renderer_.nextSample() + kFileBlock);
            if (block_.size() >= kFileBlock && !running_.load(std::memory_order_relaxed)) flushAudio();
        }
    }
    now_.store(time, std::memory_order_release);
}

void SimulatedPc::catchUpAudio() {
    if (audio_) renderer_.renderUntil(now(), block_);
}

// Runs the handler in vector 8, and again for an interrupt that fell due while
// it ran, once the handler has given its end of interrupt.
void SimulatedPc::deliverInterrupt() {
    do {
        interruptPending_ = false;
        if (vector_.entry) {
            inService_ = true;
            vector_.entry(vector_.context);
        }
        interruptsHandled_.store(interruptsHandled_.load(std::memory_order_relaxed) + 1,
                                 std::memory_order_release);
    } while (interruptPending_ && !inService_ && !interruptsMasked_);
}

bool SimulatedPc::writeAudio(std::span<const int16_t> samples) {
    if (audio_ && audio_->write(samples).ok()) return true;
    if (audio_) audioFailed_.store(true, std::memory_order_release);
    return false;
}

void SimulatedPc::flushAudio() {
    catchUpAudio();
    if (!audio_ || block_.empty()) return;
    writeAudio(block_);
    block_.clear();
}

void SimulatedPc::runFor(uint64_t clocks) {
    MachineLock lock(*this);
    advanceTo(now() + clocks);
}

void SimulatedPc::runUntil(uint64_t time) {
    MachineLock lock(*this);
    if (time > now()) advanceTo(time);
}

void SimulatedPc::machineLoop() {
    using Clock = std::chrono::steady_clock;
    std::vector<int16_t> outgoing;
    const auto startWall = Clock::now();
    const uint64_t startTime = now();
    while (running_.load(std::memory_order_acquire)) {
        if (options_.pacing == Pacing::soundDevice) {
            {
                MachineLock lock(*this);
                advanceTo(nextBlockEnd());
                catchUpAudio();
                outgoing.swap(block_);
            }
            announceProgress();
            // A device that has failed paces nothing: the wall clock takes over,
            // so that transmissions still last as long as they should.
            if (!writeAudio(outgoing))
                std::this_thread::sleep_for(std::chrono::microseconds(outgoing.size() * 1000000ull / options_.sampleRate));
            outgoing.clear();
            continue;
        }
        // Wall clock: sleep until the end of the next block is due, then run
        // every interrupt up to it. Waking once per block instead of once per
        // interrupt keeps a real-time transmission cheap.
        uint64_t blockEnd;
        {
            MachineLock lock(*this);
            blockEnd = nextBlockEnd();
        }
        auto due = startWall + std::chrono::nanoseconds((blockEnd - startTime) * 1000000000ull / kInputClock);
        if (due > Clock::now()) {
            std::this_thread::sleep_until(std::min(due, Clock::now() + kLongestSleep));
            continue;
        }
        {
            MachineLock lock(*this);
            advanceTo(blockEnd);
            catchUpAudio();
            outgoing.swap(block_);
        }
        announceProgress();
        if (!outgoing.empty()) writeAudio(outgoing);
        outgoing.clear();
    }
}

// The end of the next machine step in virtual time.
uint64_t SimulatedPc::nextBlockEnd() const {
    const size_t block = options_.pacing == Pacing::soundDevice ? kDeviceBlock : kWallClockBlock;
    if (audio_) return renderer_.timeOfSample(renderer_.nextSample() + block);
    return now() + uint64_t{block} * kInputClock / options_.sampleRate;
}

void SimulatedPc::announceProgress() {
    { std::lock_guard<std::mutex> hold(progressMutex_); }
    progress_.notify_all();
}

// Lets the machine run until at least one more interrupt has been handled:
// by advancing it here, or by sleeping while its thread runs.
void SimulatedPc::waitForInterrupt(uint64_t handledBefore) {
    if (running_.load(std::memory_order_acquire)) {
        std::unique_lock<std::mutex> hold(progressMutex_);
        while (interruptsHandled_.load(std::memory_order_acquire) == handledBefore &&
               running_.load(std::memory_order_acquire))
            progress_.wait_for(hold, kForegroundNap);
        return;
    }
    MachineLock lock(*this);
    advanceTo(nextInterruptTime());
}

KeySource* SimulatedPc::keySource() {
    MachineLock lock(*this);
    return keys_;
}

void SimulatedPc::showScreen() {
    if (KeySource* keys = keySource()) keys->showScreen();
}

void SimulatedPc::idle() {
    showScreen();
    waitForInterrupt(interruptsHandled_.load(std::memory_order_acquire));
}

// The screen is shown once: nothing is drawn while the foreground waits.
// Run by the foreground, the machine then handles interrupt after interrupt
// until the wait is over, exactly as a loop of idle() would, without the
// calls around each one.
void SimulatedPc::idleWhile(IndexWait wait) {
    if (!wait.waiting()) return;
    showScreen();
    if (running_.load(std::memory_order_acquire)) {
        do waitForInterrupt(interruptsHandled_.load(std::memory_order_acquire));
        while (wait.waiting() && !(wait.endsOnKey && keyWaiting()));
        return;
    }
    MachineLock lock(*this);
    do advanceTo(nextInterruptTime());
    while (wait.waiting());
}

void SimulatedPc::waitMilliseconds(unsigned ms) {
    showScreen();
    // Ticks of the standard timer that cover ms, rounded up.
    const uint64_t ticks = systemTicksCovering(ms);
    // The wait counts system ticks only; should a caller wait while another
    // handler holds the vector, the time the ticks would have taken (and one
    // period for a count still waiting) bounds it instead of hanging.
    const uint64_t deadline = now() + (ticks + 1) * kSystemTickCount;
    const uint32_t start = systemTicks();
    while (systemTicks() - start < ticks && now() < deadline)
        waitForInterrupt(interruptsHandled_.load(std::memory_order_acquire));
}

bool SimulatedPc::keyWaiting() {
    KeySource* keys = keySource();
    if (audioFailed()) return true;
    return keys && keys->keyWaiting();
}

// ---- the ports ----

void SimulatedPc::record(OutputKind kind, uint16_t port, uint16_t value) {
    if (recording_) writes_.push_back({now(), kind, port, value});
}

void SimulatedPc::recordWrites(bool on) {
    MachineLock lock(*this);
    recording_ = on;
}

void SimulatedPc::clearWrites() {
    MachineLock lock(*this);
    writes_.clear();
}

const std::vector<OutputWrite>& SimulatedPc::writes() const { return writes_; }

void SimulatedPc::loadTimer0(uint16_t count) {
    MachineLock lock(*this);
    record(OutputKind::timer0Load, 0x40, count);
    timer0Pending_ = fullCount(count);
}

uint16_t SimulatedPc::readTimer0() {
    MachineLock lock(*this);
    // Square-wave mode: down by 2 per clock from the reload value, twice per period.
    uint64_t elapsed = now() - lastReload_;
    return static_cast<uint16_t>(timer0Reload_ - (2 * elapsed) % timer0Reload_);
}

void SimulatedPc::loadTimer2(uint16_t divisor) {
    MachineLock lock(*this);
    record(OutputKind::timer2Load, 0x42, divisor);
    if (audio_) renderer_.setDivisor(now(), fullCount(divisor));
}

void SimulatedPc::writeSpeakerPort(uint8_t value) {
    port61_ = value;
    record(OutputKind::speakerGate, 0x61, value);
    if (audio_) renderer_.setSpeaker(now(), (value & 3) == 3);
}

void SimulatedPc::speakerOn() {
    MachineLock lock(*this);
    writeSpeakerPort(port61_ | 3);
}

void SimulatedPc::speakerOff() {
    MachineLock lock(*this);
    writeSpeakerPort(port61_ & ~3);
}

void SimulatedPc::steadyTone(unsigned frequency) {
    if (frequency <= 18) return;
    MachineLock lock(*this);
    const auto divisor = static_cast<uint16_t>(kSteadyToneClock / frequency);
    const bool wasOff = (port61_ & 3) != 3;
    if (wasOff) record(OutputKind::timerMode, 0x43, 0xB6);
    loadTimer2(divisor);
    if (wasOff) speakerOn();
}

void SimulatedPc::endOfInterrupt() {
    MachineLock lock(*this);
    inService_ = false;
}

TimerHandler SimulatedPc::timerVector() {
    MachineLock lock(*this);
    return vector_;
}

void SimulatedPc::setTimerVector(TimerHandler handler) {
    MachineLock lock(*this);
    vector_ = handler;
}

void SimulatedPc::interruptsOff() {
    // The machine stays locked until interruptsOn, so the machine thread
    // cannot run a handler meanwhile; a second interruptsOff changes nothing.
    lockMachine();
    if (interruptsMasked_) {
        unlockMachine();
        return;
    }
    interruptsMasked_ = true;
}

void SimulatedPc::interruptsOn() {
    MachineLock lock(*this);
    if (!interruptsMasked_) return;
    interruptsMasked_ = false;
    if (interruptPending_ && !inService_) deliverInterrupt();
    unlockMachine();  // the hold of interruptsOff
}

void SimulatedPc::printerPort(uint16_t base, uint8_t value) {
    MachineLock lock(*this);
    record(OutputKind::printerData, base, value);
    if (audio_) renderer_.setLevel(now(), value & 63);
    if (printerDevice_) printerDevice_->write(base, value);
}

void SimulatedPc::serialModemControl(uint16_t base, uint8_t value) {
    MachineLock lock(*this);
    record(OutputKind::modemControl, static_cast<uint16_t>(base + 4), value);
    if (serialDevice_) serialDevice_->write(base, value);
}
