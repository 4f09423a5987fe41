/*
 * Checks the code that turns a row of level bytes into one bit row per plane, packed into 64-bit
 * words. The portable path is compared with words worked out by hand and then serves as the
 * reference for the vector paths and for the paths that look levels up in a table first. Rows come
 * from generators with fixed seeds, so a failure repeats with the same data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "plane_bits.h"

namespace {

// The bits each path gathers, with words filled with garbage first: every
// word of every plane must be written, bits behind the row 0.
std::vector<uint64_t> gathered(void (*gather)(const uint8_t*, size_t, int, uint64_t*), const std::vector<uint8_t>& row,
                               size_t width, int planeCount) {
    // The planes lie one after another, planeWordCount(width) words apart, so plane p starts at
    // word p times that count.
    std::vector<uint64_t> words(planeWordCount(width) * planeCount, 0xA5A5A5A5A5A5A5A5ull);
    gather(row.data(), width, planeCount, words.data());
    return words;
}

// Bit x of a word belongs to pixel x, so the binary constants read from right to left. Plane 0 is
// set in 0x01, 0xFF and 0x03, at pixels 0, 3 and 5, which gives 0b101001; plane 7 is set in 0x80
// and 0xFF, at pixels 2 and 3, which gives 0b001100.
TEST(GatherPlaneBits, portable_words_hold_each_level_bit_at_its_pixel) {
    const std::vector<uint8_t> row = {0x01, 0x02, 0x80, 0xFF, 0x00, 0x03};
    const auto words = gathered(gatherPlaneBitsPortable, row, row.size(), 8);
    const size_t stride = planeWordCount(row.size());
    const uint64_t expected[8] = {0b101001, 0b101010, 0b001000, 0b001000, 0b001000, 0b001000, 0b001000, 0b001100};
    for (int plane = 0; plane < 8; ++plane) {
        EXPECT_EQ(words[plane * stride], expected[plane]) << plane;
        // Six pixels fit in the first word, yet the word behind it must be cleared as well.
        EXPECT_EQ(words[plane * stride + 1], 0u) << plane;
    }
}

using GatherPath = void (*)(const uint8_t*, size_t, int, uint64_t*);

// The vector paths this build and processor have, by name.
std::vector<std::pair<const char*, GatherPath>> vectorPaths() {
    std::vector<std::pair<const char*, GatherPath>> paths;
#if defined(__SSE2__)
    paths.emplace_back("SSE2", gatherPlaneBitsSse2);
#endif
#if defined(__x86_64__)
    // The build guard only says that the function exists. The processor has to be asked at run
    // time, because running an instruction it lacks would end the test program.
    if (hasAvx512Planes()) paths.emplace_back("AVX-512", gatherPlaneBitsAvx512);
#endif
    // The dispatching function is added without a condition, so the list is not empty on any
    // platform.
    paths.emplace_back("chosen", gatherPlaneBits);
    return paths;
}

// The row lies in a longer buffer whose bytes behind the row are not 0: the
// vector paths must not take them in.
TEST(GatherPlaneBits, vector_paths_give_the_portable_words) {
    for (auto [name, path] : vectorPaths()) {
        // Seeding inside the loop gives each path the same rows.
        std::mt19937 random(3);
        // Widths 1 to 200 pass through every remainder of a 64-pixel word, with no full word up to
        // three full words in front.
        for (size_t width = 1; width <= 200; ++width) {
            std::vector<uint8_t> buffer(width + 64);
            for (uint8_t& byte : buffer) byte = static_cast<uint8_t>(random());
            for (int planeCount = 1; planeCount <= 8; ++planeCount)
                ASSERT_EQ(gathered(path, buffer, width, planeCount),
                          gathered(gatherPlaneBitsPortable, buffer, width, planeCount))
                    << name << ", width " << width << ", " << planeCount << " planes";
        }
        // 65535 is the largest width a 16-bit pixelsPerLine can hold.
        for (size_t width : {1599, 1600, 65535}) {
            std::vector<uint8_t> buffer(width + 16);
            for (uint8_t& byte : buffer) byte = static_cast<uint8_t>(random() & 0x3F);
            EXPECT_EQ(gathered(path, buffer, width, 6), gathered(gatherPlaneBitsPortable, buffer, width, 6)) << name;
        }
    }
}

// Colour indices through a table of random levels, with every index of all
// 256 present and indices that are not 0 behind the row: the words of the
// looked-up levels, gathered the portable way.
TEST(GatherPlaneBits, looked_up_levels_give_the_words_of_the_levels) {
    std::mt19937 random(5);
    std::array<uint8_t, 256> table;
    for (uint8_t& level : table) level = static_cast<uint8_t>(random());
    // Scratch space for looked-up levels, shared by the checks below and sized for the widest row
    // they use.
    std::vector<uint8_t> levels(65535);
    auto check = [&](auto gather, const char* name, size_t width, int planeCount) {
        std::vector<uint8_t> indices(width + 64);
        // The first 256 entries count up from 0, so a row of at least 256 pixels holds every
        // index, and a narrower one holds 0 to width - 1.
        for (size_t x = 0; x < indices.size(); ++x) indices[x] = static_cast<uint8_t>(x < 256 ? x : random());
        // Only the row itself is shuffled. At width 7 it is a mix of 0 to 6, while the bytes
        // behind it still begin with 7.
        std::shuffle(indices.begin(), indices.begin() + static_cast<long>(width), random);
        std::vector<uint8_t> expectedLevels(width);
        for (size_t x = 0; x < width; ++x) expectedLevels[x] = table[indices[x]];
        std::vector<uint64_t> words(planeWordCount(width) * planeCount, 0xA5A5A5A5A5A5A5A5ull);
        gather(indices.data(), width, planeCount, words.data());
        ASSERT_EQ(words, gathered(gatherPlaneBitsPortable, expectedLevels, width, planeCount))
            << name << ", width " << width << ", " << planeCount << " planes";
    };
    // Wraps the call in the signature check expects, supplying the table and the scratch levels.
    auto chosen = [&](const uint8_t* indices, size_t width, int planeCount, uint64_t* words) {
        gatherLookedUpPlaneBits(indices, width, table, planeCount, words, levels.data());
    };
    // The same work in two separate steps: look up all levels, then gather them.
    auto lookedUpPortably = [&](const uint8_t* indices, size_t width, int planeCount, uint64_t* words) {
        lookUpLevels(indices, width, table, levels.data());
        gatherPlaneBitsPortable(levels.data(), width, planeCount, words);
    };
    // The widths lie on and next to multiples of 64 and at 256, where the row first holds every
    // index.
    for (size_t width : {1, 7, 63, 64, 65, 127, 128, 129, 200, 255, 256, 257, 1599, 1600, 65535})
        for (int planeCount = 1; planeCount <= 8; ++planeCount) {
            check(chosen, "chosen", width, planeCount);
            check(lookedUpPortably, "portable", width, planeCount);
#if defined(__x86_64__)
            if (hasAvx512Planes())
                check([&](const uint8_t* indices, size_t w, int planes, uint64_t* words) {
                    gatherLookedUpPlaneBitsAvx512(indices, w, table, planes, words);
                }, "AVX-512", width, planeCount);
#endif
        }
}

}  // namespace
