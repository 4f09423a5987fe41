#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "plane_bits.h"

// A path shows by its name in a failed test's message.
void PrintTo(const PlaneBitsPath& path, std::ostream* out) { *out << path.name; }

namespace {

using Gather = void (*)(const uint8_t*, size_t, int, uint64_t*);

const PlaneBitsPath& portablePath() { return planeBitsPaths().front(); }

// The bits a path gathers, with words filled with garbage first: every
// word of every plane must be written, bits behind the row 0.
std::vector<uint64_t> gathered(Gather gather, const std::vector<uint8_t>& row, size_t width, int planeCount) {
    std::vector<uint64_t> words(planeWordCount(width) * planeCount, 0xA5A5A5A5A5A5A5A5ull);
    gather(row.data(), width, planeCount, words.data());
    return words;
}

TEST(GatherPlaneBits, portable_words_hold_each_level_bit_at_its_pixel) {
    const std::vector<uint8_t> row = {0x01, 0x02, 0x80, 0xFF, 0x00, 0x03};
    const auto words = gathered(portablePath().gather, row, row.size(), 8);
    const size_t stride = planeWordCount(row.size());
    const uint64_t expected[8] = {0b101001, 0b101010, 0b001000, 0b001000, 0b001000, 0b001000, 0b001000, 0b001100};
    for (int plane = 0; plane < 8; ++plane) {
        EXPECT_EQ(words[plane * stride], expected[plane]) << plane;
        EXPECT_EQ(words[plane * stride + 1], 0u) << plane;
    }
}

TEST(GatherPlaneBits, the_encoder_takes_the_widest_path_this_processor_runs) {
    const PlaneBitsPath& chosen = chosenPlaneBitsPath();
    RecordProperty("plane_bits_path", chosen.name);
    std::printf("plane encoder path: %s\n", chosen.name);
    EXPECT_TRUE(chosen.runsHere);
    for (const PlaneBitsPath* later = &chosen + 1; later != planeBitsPaths().data() + planeBitsPaths().size(); ++later)
        EXPECT_FALSE(later->runsHere) << later->name;
}

// Every path this build has against the portable one, one test per path
// named after it: a test log lists the paths that ran, and a path this
// processor lacks shows as skipped.
class EveryPlaneBitsPath : public ::testing::TestWithParam<PlaneBitsPath> {
protected:
    void SetUp() override {
        if (!GetParam().runsHere) GTEST_SKIP() << "this processor lacks the " << GetParam().name << " instructions";
    }
};

// The row lies in a longer buffer whose bytes behind the row are not 0: a
// vector path must not take them in.
TEST_P(EveryPlaneBitsPath, gives_the_portable_words) {
    std::mt19937 random(3);
    for (size_t width = 1; width <= 200; ++width) {
        std::vector<uint8_t> buffer(width + 64);
        for (uint8_t& byte : buffer) byte = static_cast<uint8_t>(random());
        for (int planeCount = 1; planeCount <= 8; ++planeCount)
            ASSERT_EQ(gathered(GetParam().gather, buffer, width, planeCount),
                      gathered(portablePath().gather, buffer, width, planeCount))
                << "width " << width << ", " << planeCount << " planes";
    }
    for (size_t width : {1599, 1600, 65535}) {
        std::vector<uint8_t> buffer(width + 16);
        for (uint8_t& byte : buffer) byte = static_cast<uint8_t>(random() & 0x3F);
        EXPECT_EQ(gathered(GetParam().gather, buffer, width, 6), gathered(portablePath().gather, buffer, width, 6))
            << "width " << width;
    }
}

// Colour indices through a table of random levels, with every index of all
// 256 present and indices that are not 0 behind the row: the words of the
// looked-up levels, gathered the portable way.
TEST_P(EveryPlaneBitsPath, looked_up_levels_give_the_words_of_the_levels) {
    std::mt19937 random(5);
    std::array<uint8_t, 256> table;
    for (uint8_t& level : table) level = static_cast<uint8_t>(random());
    for (size_t width : {1, 7, 63, 64, 65, 127, 128, 129, 200, 255, 256, 257, 1599, 1600, 65535})
        for (int planeCount = 1; planeCount <= 8; ++planeCount) {
            std::vector<uint8_t> indices(width + 64);
            for (size_t x = 0; x < indices.size(); ++x) indices[x] = static_cast<uint8_t>(x < 256 ? x : random());
            std::shuffle(indices.begin(), indices.begin() + static_cast<long>(width), random);
            std::vector<uint8_t> levels(width);
            for (size_t x = 0; x < width; ++x) levels[x] = table[indices[x]];
            std::vector<uint64_t> words(planeWordCount(width) * planeCount, 0xA5A5A5A5A5A5A5A5ull);
            GetParam().gatherLookedUp(indices.data(), width, table, planeCount, words.data());
            ASSERT_EQ(words, gathered(portablePath().gather, levels, width, planeCount))
                << "width " << width << ", " << planeCount << " planes";
        }
}

INSTANTIATE_TEST_SUITE_P(PlaneBitsPath, EveryPlaneBitsPath, ::testing::ValuesIn(planeBitsPaths().begin(),
                                                                                 planeBitsPaths().end()),
                         [](const ::testing::TestParamInfo<PlaneBitsPath>& path) { return std::string(path.param.name); });

}  // namespace
