#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "plane_bits.h"

namespace {

// The bits each path gathers, with words filled with garbage first: every
// word of every plane must be written, bits behind the row 0.
std::vector<uint64_t> gathered(void (*gather)(const uint8_t*, size_t, int, uint64_t*), const std::vector<uint8_t>& row,
                               size_t width, int planeCount) {
    std::vector<uint64_t> words(planeWordCount(width) * planeCount, 0xA5A5A5A5A5A5A5A5ull);
    gather(row.data(), width, planeCount, words.data());
    return words;
}

TEST(GatherPlaneBits, portable_words_hold_each_level_bit_at_its_pixel) {
    const std::vector<uint8_t> row = {0x01, 0x02, 0x80, 0xFF, 0x00, 0x03};
    const auto words = gathered(gatherPlaneBitsPortable, row, row.size(), 8);
    const size_t stride = planeWordCount(row.size());
    const uint64_t expected[8] = {0b101001, 0b101010, 0b001000, 0b001000, 0b001000, 0b001000, 0b001000, 0b001100};
    for (int plane = 0; plane < 8; ++plane) {
        EXPECT_EQ(words[plane * stride], expected[plane]) << plane;
        EXPECT_EQ(words[plane * stride + 1], 0u) << plane;
    }
}

#if defined(__SSE2__)
// The row lies in a longer buffer whose bytes behind the row are not 0: the
// vector path must not take them in.
TEST(GatherPlaneBits, vector_path_gives_the_portable_words) {
    std::mt19937 random(3);
    for (size_t width = 1; width <= 200; ++width) {
        std::vector<uint8_t> buffer(width + 32);
        for (uint8_t& byte : buffer) byte = static_cast<uint8_t>(random());
        for (int planeCount = 1; planeCount <= 8; ++planeCount)
            ASSERT_EQ(gathered(gatherPlaneBitsSse2, buffer, width, planeCount),
                      gathered(gatherPlaneBitsPortable, buffer, width, planeCount))
                << "width " << width << ", " << planeCount << " planes";
    }
    for (size_t width : {1599, 1600, 65535}) {
        std::vector<uint8_t> buffer(width + 16);
        for (uint8_t& byte : buffer) byte = static_cast<uint8_t>(random() & 0x3F);
        EXPECT_EQ(gathered(gatherPlaneBitsSse2, buffer, width, 6), gathered(gatherPlaneBitsPortable, buffer, width, 6));
    }
}
#endif

}  // namespace
