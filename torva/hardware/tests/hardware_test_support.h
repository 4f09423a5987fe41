// Helpers shared by the hardware tests: a sink that keeps the audio, a key
// source that can be pressed, a handler that logs its interrupts, and a
// reporter that keeps the platform failures told while it lives.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "audio_sink.h"
#include "key_source.h"
#include "platform_status.h"
#include "simulated_pc.h"

// Connected as the platform's reporter on the constructing thread; the
// reporter is disconnected again when it goes.
struct ToldFailures {
    ToldFailures() {
        setPlatformReporter([this](const PlatformStatus& failure) { texts.push_back(failure.text); });
    }
    ~ToldFailures() { setPlatformReporter({}); }
    ToldFailures(const ToldFailures&) = delete;
    ToldFailures& operator=(const ToldFailures&) = delete;
    std::vector<std::string> texts;
};

class CapturingSink final : public AudioSink {
public:
    PlatformStatus write(std::span<const int16_t> samples) override {
        samples_.insert(samples_.end(), samples.begin(), samples.end());
        return {};
    }
    std::vector<int16_t> samples_;
};

class ToggleKeys final : public KeySource {
public:
    int readKey() override {
        waiting = false;
        return 13;
    }
    bool keyWaiting() override { return waiting.load(); }
    std::atomic<bool> waiting{false};
};

// A timer handler that notes the virtual time of every interrupt.
struct TickLog {
    explicit TickLog(SimulatedPc& machine) : pc(&machine) {}
    SimulatedPc* pc;
    std::vector<uint64_t> times;
    bool sendEndOfInterrupt = true;

    static void entry(void* context) {
        auto* log = static_cast<TickLog*>(context);
        log->times.push_back(log->pc->now());
        if (log->sendEndOfInterrupt) log->pc->endOfInterrupt();
    }
    TimerHandler handler() { return {&TickLog::entry, this}; }
};
