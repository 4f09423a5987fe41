// The per-tick work of the four handlers, called tick by tick on a
// hardware that only notes what it is asked to do.
#include <gtest/gtest.h>

#include <vector>

#include "line_ring.h"
#include "sample_handlers.h"
#include "tone_clock.h"

namespace {

class NotingHardware final : public PcHardware {
public:
    std::vector<uint16_t> timer0, timer2;
    std::vector<uint8_t> printer;
    int endsOfInterrupt = 0;

    void loadTimer0(uint16_t count) override { timer0.push_back(count); }
    uint16_t readTimer0() override { return 0; }
    void loadTimer2(uint16_t divisor) override { timer2.push_back(divisor); }
    void speakerOn() override {}
    void speakerOff() override {}
    void steadyTone(unsigned) override {}
    void endOfInterrupt() override { ++endsOfInterrupt; }
    TimerHandler timerVector() override { return {}; }
    void setTimerVector(TimerHandler) override {}
    void interruptsOff() override {}
    void interruptsOn() override {}
    void printerPort(uint16_t, uint8_t value) override { printer.push_back(value); }
    void serialModemControl(uint16_t, uint8_t) override {}
    void waitMilliseconds(unsigned) override {}
    bool keyWaiting() override { return false; }
    void idle() override {}
};

class HandlerTest : public ::testing::Test {
protected:
    static constexpr uint16_t kWidth = 4;
    NotingHardware hardware;
    ToneTable tones = buildToneTable(1193182, 2300, 600);
    LineRing ring;
    SignalState state;

    void SetUp() override {
        ASSERT_TRUE(ring.allocate(kWidth));
        for (uint16_t slot = 0; slot < LineRing::kSlots; ++slot)
            for (uint16_t x = 0; x < kWidth; ++x) ring.slot(slot)[x] = static_cast<uint8_t>(slot * kWidth + x);
        state.hardware = &hardware;
        state.tones = &tones;
        state.ring = &ring;
        state.slots = ring.slotBase();
        state.pixelsPerLine = kWidth;
        state.sampleReload = 600;
    }
    void ticks(void (*handler)(void*), int count) {
        for (int i = 0; i < count; ++i) handler(&state);
    }
};

TEST_F(HandlerTest, half_a_fraction_alternates_the_count_starting_with_the_whole_part) {
    state.fractionStep = 16384;
    ticks(modemPictureHandler, 6);
    EXPECT_EQ(hardware.timer0, (std::vector<uint16_t>{600, 601, 600, 601, 600, 601}));
}

TEST_F(HandlerTest, no_fraction_always_loads_the_whole_part) {
    ticks(modemPictureHandler, 5);
    EXPECT_EQ(hardware.timer0, std::vector<uint16_t>(5, 600));
}

TEST_F(HandlerTest, fraction_carries_add_up_to_the_average_period) {
    state.fractionStep = 19365;
    ticks(modemPictureHandler, 32768);
    uint64_t total = 0;
    for (uint16_t count : hardware.timer0) total += count;
    EXPECT_EQ(total, 32768ull * 600 + 19365);
}

TEST_F(HandlerTest, plays_the_slots_in_order_and_wraps_after_slot_seven) {
    ticks(modemPictureHandler, LineRing::kSlots * kWidth + 2);
    ASSERT_EQ(hardware.printer.size(), LineRing::kSlots * kWidth + 2u);
    for (size_t i = 0; i < LineRing::kSlots * kWidth; ++i) EXPECT_EQ(hardware.printer[i], i);
    EXPECT_EQ(hardware.printer[32], 0);  // slot 0 again
    EXPECT_EQ(ring.readIndex.load(), 0);
    EXPECT_EQ(ring.sampleIndex.load(), 2);
    EXPECT_EQ(hardware.endsOfInterrupt, 34);
}

TEST_F(HandlerTest, speaker_path_loads_the_tone_of_each_sample) {
    ring.slot(0)[0] = 0;
    ring.slot(0)[1] = 63;
    ring.slot(0)[2] = 32;
    ticks(speakerPictureHandler, 3);
    EXPECT_EQ(hardware.timer2, (std::vector<uint16_t>{701, 518, 595}));
    EXPECT_TRUE(hardware.printer.empty());
}

TEST_F(HandlerTest, slot_bytes_above_sixty_three_are_masked_to_six_bits) {
    ring.slot(0)[0] = 0xFF;
    ring.slot(0)[1] = 64 + 5;
    ticks(speakerPictureHandler, 2);
    EXPECT_EQ(hardware.timer2, (std::vector<uint16_t>{tones[63], tones[5]}));
    ring.reset();
    ticks(modemPictureHandler, 2);
    EXPECT_EQ(hardware.printer, (std::vector<uint8_t>{63, 5}));
}

TEST_F(HandlerTest, two_tone_starts_black_and_counts_every_tick) {
    ticks(modemTwoToneHandler, 5);
    EXPECT_EQ(hardware.printer, (std::vector<uint8_t>{0, 63, 0, 63, 0}));
    EXPECT_EQ(state.tickCount.load(), 5);
    ticks(speakerTwoToneHandler, 2);
    EXPECT_EQ(hardware.timer2, (std::vector<uint16_t>{tones[63], tones[0]}));
    EXPECT_EQ(state.tickCount.load(), 7);
    EXPECT_TRUE(hardware.timer0.empty());  // channel 0 keeps the two-tone count
}

}  // namespace
