// The divisors of the tones and the sample clock, from the settings.
#include <gtest/gtest.h>

#include "tone_clock.h"

namespace {

constexpr int32_t kPcClock = 1193182;

TEST(ToneTable, defaults_give_the_known_divisors) {
    const ToneTable table = buildToneTable(kPcClock, 2300, 600);
    EXPECT_EQ(table[63], 518);
    EXPECT_EQ(table[62], 520);
    EXPECT_EQ(table[32], 595);
    EXPECT_EQ(table[0], 701);
}

TEST(ToneTable, frequencies_fall_from_white_to_black_in_integer_steps) {
    const ToneTable table = buildToneTable(kPcClock, 2300, 600);
    // 2300, 2291, ..., 2005 at i = 31, ..., 1710, 1700.
    EXPECT_EQ(table[63 - 1], kPcClock / 2291);
    EXPECT_EQ(table[63 - 31], kPcClock / 2005);
    EXPECT_EQ(table[1], kPcClock / 1710);
    for (int s = 1; s < 64; ++s) EXPECT_LE(table[s], table[s - 1]) << s;
}

TEST(ToneTable, widest_swing_puts_black_at_one_hundred_hertz) {
    const ToneTable table = buildToneTable(kPcClock, 1000, 900);
    EXPECT_EQ(table[0], kPcClock / 100);
    EXPECT_EQ(table[63], kPcClock / 1000);
}

struct ClockCase {
    int32_t timerClock;
    uint16_t linesPerMinute, pixelsPerLine;
    uint16_t sampleReload, fractionStep;
};
// What the case asks for, in test names and messages.
void PrintTo(const ClockCase& c, std::ostream* out) {
    *out << c.timerClock << "Hz_" << c.linesPerMinute << "lpm_" << c.pixelsPerLine << "px";
}

class SampleClockCases : public ::testing::TestWithParam<ClockCase> {};

TEST_P(SampleClockCases, splits_the_period_into_whole_counts_and_fraction) {
    const ClockCase c = GetParam();
    const auto clock = computeSampleClock(c.timerClock, c.linesPerMinute, c.pixelsPerLine);
    ASSERT_TRUE(clock.has_value());
    EXPECT_EQ(clock->sampleReload, c.sampleReload);
    EXPECT_EQ(clock->fractionStep, c.fractionStep);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, SampleClockCases,
    ::testing::Values(ClockCase{kPcClock, 120, 1000, 596, 19365}, ClockCase{kPcClock, 120, 800, 745, 24207},
                      ClockCase{kPcClock, 60, 1728, 690, 16346},
                      ClockCase{1200000, 60, 1000, 1200, 0},  // no fractional part
                      ClockCase{1000000, 480, 1600, 78, 4096},
                      ClockCase{kPcClock, 30, 37, 64496, 10627}));  // just fits 16 bits

struct RefusedCase {
    int32_t timerClock;
    uint16_t linesPerMinute, pixelsPerLine;
};
void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.timerClock << "Hz_" << c.linesPerMinute << "lpm_" << c.pixelsPerLine << "px";
}

class RefusedClockCases : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedClockCases, refuses_a_period_the_counter_cannot_make) {
    const RefusedCase c = GetParam();
    EXPECT_FALSE(computeSampleClock(c.timerClock, c.linesPerMinute, c.pixelsPerLine).has_value());
}

INSTANTIATE_TEST_SUITE_P(Limits, RefusedClockCases,
                         ::testing::Values(RefusedCase{kPcClock, 30, 36},  // whole part above 65535
                                           RefusedCase{1400000, 30, 16},
                                           RefusedCase{1000000, 480, 65535},  // below 2 counts
                                           RefusedCase{kPcClock, 120, 0},     // a line without pixels
                                           RefusedCase{kPcClock, 0, 1000}));

TEST(TwoToneDivisor, ticks_twice_per_cycle) {
    EXPECT_EQ(twoToneDivisor(kPcClock, 200), 2982);
    EXPECT_EQ(twoToneDivisor(kPcClock, 24), 24857);  // the test signal: 48 ticks a second
    EXPECT_EQ(twoToneDivisor(kPcClock, 700), 852);
}

TEST(TwoToneDivisor, uses_only_the_low_ten_bits_of_the_rate) {
    EXPECT_EQ(twoToneDivisor(kPcClock, 1024 + 200), 2982);
    EXPECT_EQ(twoToneDivisor(kPcClock, 1024), 0);  // no division by zero: the slowest count
}

}  // namespace
