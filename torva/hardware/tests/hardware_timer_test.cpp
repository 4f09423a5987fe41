// The simulated 8254, 8259 and interrupt vector as the engine relies on them.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "hardware_test_support.h"

namespace {

constexpr uint64_t kStandardPeriod = kSystemTickCount;

TEST(SimulatedTimer, new_count_takes_effect_at_the_next_reload) {
    SimulatedPc pc(nullptr, nullptr);
    TickLog log(pc);
    pc.setTimerVector(log.handler());
    pc.loadTimer0(1000);  // the standard period that runs now ends first
    pc.runUntil(kStandardPeriod + 3000);
    EXPECT_EQ(log.times, (std::vector<uint64_t>{kStandardPeriod, kStandardPeriod + 1000, kStandardPeriod + 2000,
                                                kStandardPeriod + 3000}));
}

// As the picture handler does: every tick loads the count for the next reload.
struct ReloadingHandler {
    ReloadingHandler(SimulatedPc& machine, std::vector<uint16_t> loads) : pc(&machine), counts(std::move(loads)) {}
    SimulatedPc* pc;
    std::vector<uint16_t> counts;
    std::vector<uint64_t> times;
    size_t next = 0;
    static void entry(void* context) {
        auto* self = static_cast<ReloadingHandler*>(context);
        self->times.push_back(self->pc->now());
        self->pc->loadTimer0(self->counts[self->next++ % self->counts.size()]);
        self->pc->endOfInterrupt();
    }
};

TEST(SimulatedTimer, count_loaded_by_the_handler_sets_the_period_after_the_next_tick) {
    SimulatedPc pc(nullptr, nullptr);
    ReloadingHandler handler(pc, {596, 597});
    pc.loadTimer0(596);
    pc.setTimerVector({&ReloadingHandler::entry, &handler});
    pc.runUntil(kStandardPeriod + 4 * 597);
    ASSERT_GE(handler.times.size(), 5u);
    // Tick 0 ends the standard period; then 596 (loaded before), 596 (tick 0), 597 (tick 1), 596 ...
    std::vector<uint64_t> periods;
    for (size_t i = 1; i < 5; ++i) periods.push_back(handler.times[i] - handler.times[i - 1]);
    EXPECT_EQ(periods, (std::vector<uint64_t>{596, 596, 597, 596}));
}

TEST(SimulatedTimer, count_zero_means_65536) {
    SimulatedPc pc(nullptr, nullptr);
    TickLog log(pc);
    pc.setTimerVector(log.handler());
    pc.loadTimer0(100);
    pc.runUntil(kStandardPeriod + 100);
    pc.loadTimer0(0);
    log.times.clear();
    pc.runUntil(kStandardPeriod + 200 + 2 * kStandardPeriod);
    EXPECT_EQ(log.times, (std::vector<uint64_t>{kStandardPeriod + 200, kStandardPeriod + 200 + kStandardPeriod,
                                                kStandardPeriod + 200 + 2 * kStandardPeriod}));
}

TEST(SimulatedTimer, readable_count_falls_by_two_per_clock_and_wraps) {
    struct Case {
        uint16_t count;
        uint64_t clocksAfterReload;
        uint16_t expected;
    };
    const Case cases[] = {
        {0, 0, 0},             {0, 1, 65534},   {0, 100, 65336}, {0, 32767, 2},
        {0, 32768, 0},         {0, 32769, 65534},  // the second half of the square wave
        {1000, 1, 998},        {1000, 499, 2},  {1000, 500, 1000}, {1000, 999, 2},
    };
    for (const Case& c : cases) {
        SimulatedPc pc(nullptr, nullptr);
        pc.setTimerVector({});
        pc.loadTimer0(c.count);
        pc.runUntil(kStandardPeriod + c.clocksAfterReload);  // the reload to c.count is at kStandardPeriod
        EXPECT_EQ(pc.readTimer0(), c.expected) << "count " << c.count << ", " << c.clocksAfterReload << " clocks";
    }
}

TEST(SimulatedTimer, vector_holds_the_system_tick_at_start_and_can_be_restored) {
    SimulatedPc pc(nullptr, nullptr);
    const TimerHandler saved = pc.timerVector();
    EXPECT_EQ(saved, pc.systemTickHandler());
    pc.runFor(2 * kStandardPeriod);
    EXPECT_EQ(pc.systemTicks(), 2u);

    TickLog log(pc);
    pc.setTimerVector(log.handler());
    pc.runFor(3 * kStandardPeriod);
    EXPECT_EQ(pc.systemTicks(), 2u);  // the time of day stands still
    EXPECT_EQ(log.times.size(), 3u);

    pc.interruptsOff();
    pc.setTimerVector(saved);
    pc.interruptsOn();
    EXPECT_EQ(pc.timerVector(), saved);
    pc.runFor(kStandardPeriod);
    EXPECT_EQ(pc.systemTicks(), 3u);
}

TEST(SimulatedTimer, no_handler_runs_while_interrupts_are_off) {
    SimulatedPc pc(nullptr, nullptr);
    TickLog log(pc);
    pc.setTimerVector(log.handler());
    pc.interruptsOff();
    pc.runFor(3 * kStandardPeriod);
    EXPECT_TRUE(log.times.empty());
    pc.interruptsOn();  // the 8259 holds one request, which is served now
    EXPECT_EQ(log.times, (std::vector<uint64_t>{3 * kStandardPeriod}));
}

TEST(SimulatedTimer, no_further_interrupt_before_the_end_of_interrupt) {
    SimulatedPc pc(nullptr, nullptr);
    TickLog log(pc);
    log.sendEndOfInterrupt = false;
    pc.setTimerVector(log.handler());
    pc.runFor(3 * kStandardPeriod);
    EXPECT_EQ(log.times.size(), 1u);
    pc.endOfInterrupt();
    pc.runFor(kStandardPeriod);
    EXPECT_EQ(log.times.size(), 2u);
}

TEST(MillisecondWait, counts_system_ticks) {
    struct Case {
        unsigned ms;
        uint32_t ticks;  // whole ticks of 65536 / 1193182 s that cover ms
    };
    const Case cases[] = {{0, 0}, {1, 1}, {54, 1}, {55, 2}, {200, 4}, {5000, 92}, {12000, 219}};
    for (const Case& c : cases) {
        SimulatedPc pc(nullptr, nullptr);
        pc.waitMilliseconds(c.ms);
        EXPECT_EQ(pc.systemTicks(), c.ticks) << c.ms << " ms";
        EXPECT_EQ(pc.now(), c.ticks * kStandardPeriod) << c.ms << " ms";
    }
}

TEST(MillisecondWait, is_bounded_when_another_handler_holds_the_vector) {
    SimulatedPc pc(nullptr, nullptr);
    TickLog log(pc);
    pc.setTimerVector(log.handler());
    pc.waitMilliseconds(200);
    EXPECT_EQ(pc.systemTicks(), 0u);
    EXPECT_LE(pc.now(), 5 * kStandardPeriod);
}

// A waiting key does not stop the machine: a ring must still drain after it.
TEST(Idle, runs_to_just_after_the_next_interrupt_even_with_a_key_waiting) {
    ToggleKeys keys;
    SimulatedPc pc(nullptr, &keys);
    TickLog log(pc);
    pc.loadTimer0(500);
    pc.setTimerVector(log.handler());
    pc.idle();
    EXPECT_EQ(pc.now(), kStandardPeriod);
    pc.idle();
    EXPECT_EQ(pc.now(), kStandardPeriod + 500);
    EXPECT_EQ(log.times.size(), 2u);
    keys.waiting = true;
    pc.idle();
    EXPECT_EQ(pc.now(), kStandardPeriod + 1000);
    EXPECT_TRUE(pc.keyWaiting());
}

TEST(WriteRecord, holds_every_output_write_with_its_time) {
    SimulatedPc pc(nullptr, nullptr);
    pc.recordWrites(true);
    pc.steadyTone(2300);  // speaker off: mode command, divisor, speaker on
    pc.steadyTone(18);    // does nothing
    pc.runFor(1000);
    pc.steadyTone(1700);  // speaker on: only the divisor
    pc.serialModemControl(0x3F8, 3);
    pc.printerPort(0x378, 63);
    pc.loadTimer0(596);
    pc.speakerOff();
    pc.serialModemControl(0x3F8, 0);
    const std::vector<OutputWrite> expected = {
        {0, OutputKind::timerMode, 0x43, 0xB6},      {0, OutputKind::timer2Load, 0x42, 1193181 / 2300},
        {0, OutputKind::speakerGate, 0x61, 0x03},    {1000, OutputKind::timer2Load, 0x42, 1193181 / 1700},
        {1000, OutputKind::modemControl, 0x3FC, 3},  {1000, OutputKind::printerData, 0x378, 63},
        {1000, OutputKind::timer0Load, 0x40, 596},   {1000, OutputKind::speakerGate, 0x61, 0x00},
        {1000, OutputKind::modemControl, 0x3FC, 0},
    };
    EXPECT_EQ(pc.writes(), expected);
    pc.clearWrites();
    EXPECT_TRUE(pc.writes().empty());
}

// A sound device stand-in that takes a block in a fraction of its playing time.
class FastDevice final : public AudioSink {
public:
    PlatformStatus write(std::span<const int16_t> samples) override {
        std::this_thread::sleep_for(std::chrono::microseconds(samples.size() * 4));  // 5x real time at 48 kHz
        written += samples.size();
        return {};
    }
    bool pacesTime() const override { return true; }
    std::atomic<size_t> written{0};
};

struct CountingHandler {
    SimulatedPc* pc;
    std::atomic<uint16_t> ticks{0};
    static void entry(void* context) {
        auto* self = static_cast<CountingHandler*>(context);
        self->ticks.fetch_add(1);
        self->pc->loadTimer2(self->ticks.load() % 2 ? 518 : 701);
        self->pc->endOfInterrupt();
    }
};

TEST(MachineThread, runs_handlers_while_the_foreground_waits) {
    FastDevice device;
    ToggleKeys keys;
    MachineOptions options;
    options.pacing = Pacing::soundDevice;
    SimulatedPc pc(&device, &keys, options);
    pc.start();
    pc.waitMilliseconds(110);  // two system ticks
    EXPECT_GE(pc.systemTicks(), 2u);

    CountingHandler handler{&pc};
    const TimerHandler saved = pc.timerVector();
    pc.speakerOn();
    pc.setTimerVector({&CountingHandler::entry, &handler});
    pc.loadTimer0(596);
    while (handler.ticks.load() < 200) pc.idle();
    pc.loadTimer0(0);
    pc.interruptsOff();
    pc.setTimerVector(saved);
    pc.interruptsOn();
    pc.speakerOff();

    keys.waiting = true;
    pc.idle();  // returns for the key
    pc.stop();
    EXPECT_GT(device.written.load(), 0u);
}

}  // namespace

namespace {

TEST(MachineThread, wall_clock_pacing_takes_real_time) {
    CapturingSink sink;
    MachineOptions options;
    options.pacing = Pacing::wallClock;
    SimulatedPc pc(&sink, nullptr, options);
    const auto started = std::chrono::steady_clock::now();
    pc.start();
    pc.waitMilliseconds(100);  // two system ticks: 110 ms
    const auto took = std::chrono::steady_clock::now() - started;
    pc.stop();
    EXPECT_GE(took, std::chrono::milliseconds(105));
    EXPECT_GE(sink.samples_.size(), 2 * 65536u * 48000 / SimulatedPc::kInputClock);
}

}  // namespace
