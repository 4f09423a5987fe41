// Levels of rows of pixels: every path gives greyLevel's grey of every
// colour and the shifted components of -s.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "colour_levels.h"
#include "pixel_conversion.h"

namespace {

using LevelsOfPixels = void (*)(const uint8_t*, size_t, bool, uint8_t*);
using ComponentsOfPixels = void (*)(const uint8_t*, size_t, int, uint8_t*);

struct GreyPath {
    const char* name;
    LevelsOfPixels levels;
};
const GreyPath kGreyPaths[] = {
    {"portable", greyLevelsOfPixelsPortable},
#if defined(__SSE2__)
    {"SSE2", greyLevelsOfPixelsSse2},
#endif
};

// Every red and green with a dense sample of blues, and every colour on a
// level boundary or next to one (where the fraction of the sum decides),
// as one long row per depth. (All 16.7 million colours through the
// extended-precision formula would take seconds.)
TEST(ColourLevels, grey_levels_of_dense_and_boundary_colours_are_those_of_the_formula) {
    for (bool sixtyFour : {false, true}) {
        const unsigned addend = sixtyFour ? 200 : 800, divisor = sixtyFour ? 405 : 1700;
        std::vector<uint8_t> row, expected;
        size_t boundaries = 0;
        for (unsigned red = 0; red < 256; ++red)
            for (unsigned green = 0; green < 256; ++green)
                for (unsigned blue = 0; blue < 256; ++blue) {
                    const unsigned apart = (30 * red + 59 * green + 11 * blue + addend + 1) % divisor;
                    if (blue % 7 != 0 && apart > 2) continue;
                    boundaries += apart == 1;
                    for (unsigned component : {red, green, blue}) row.push_back(static_cast<uint8_t>(component));
                    expected.push_back(greyLevel(static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                                                 static_cast<uint8_t>(blue), sixtyFour));
                }
        ASSERT_GT(boundaries, 16777216 / divisor / 2);
        for (const GreyPath& path : kGreyPaths) {
            std::vector<uint8_t> levels(expected.size());
            path.levels(row.data(), expected.size(), sixtyFour, levels.data());
            for (size_t x = 0; x < expected.size(); ++x)
                ASSERT_EQ(levels[x], expected[x]) << path.name << ", pixel " << int(row[3 * x]) << ","
                                                  << int(row[3 * x + 1]) << "," << int(row[3 * x + 2])
                                                  << (sixtyFour ? ", 64 levels" : ", 16 levels");
        }
    }
}

// Rows of every length up to a few vectors, lying in a longer buffer whose
// bytes around them the paths must neither take in nor write.
TEST(ColourLevels, rows_of_any_length_give_the_levels_of_their_pixels) {
    std::mt19937 random(5);
    const ComponentsOfPixels componentPaths[] = {
        componentLevelsOfPixelsPortable,
#if defined(__SSE2__)
        componentLevelsOfPixelsSse2,
#endif
    };
    for (size_t count = 0; count <= 100; ++count) {
        std::vector<uint8_t> rgb(3 * count + 7);
        for (uint8_t& byte : rgb) byte = static_cast<uint8_t>(random());
        const uint8_t* pixels = rgb.data() + 1;
        for (bool sixtyFour : {false, true}) {
            std::vector<uint8_t> expected(count + 2, 0xAA);
            for (size_t x = 0; x < count; ++x)
                expected[x] = greyLevel(pixels[3 * x], pixels[3 * x + 1], pixels[3 * x + 2], sixtyFour);
            for (const GreyPath& path : kGreyPaths) {
                std::vector<uint8_t> levels(count + 2, 0xAA);
                path.levels(pixels, count, sixtyFour, levels.data());
                ASSERT_EQ(levels, expected) << path.name << ", " << count << " pixels";
            }
        }
        for (int shift : {2, 4}) {
            std::vector<uint8_t> expected(3 * count + 2, 0xAA);
            for (size_t x = 0; x < count; ++x)
                for (size_t c = 0; c < 3; ++c) expected[c * count + x] = static_cast<uint8_t>(pixels[3 * x + c] >> shift);
            for (ComponentsOfPixels path : componentPaths) {
                std::vector<uint8_t> levels(3 * count + 2, 0xAA);
                path(pixels, count, shift, levels.data());
                ASSERT_EQ(levels, expected) << count << " pixels, shift " << shift;
            }
        }
    }
}

}  // namespace
