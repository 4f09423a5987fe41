#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <random>
#include <vector>

#include "line_codec.h"
#include "plane_encoder.h"

namespace {

std::vector<uint8_t> encodeBits(const std::vector<uint8_t>& bits) {
    // The buffer needs the full worst-case size before the call, because encodePlane returns 0 for
    // a shorter one. Each byte of bits is 0 or 1, so plane 0 is the whole row.
    std::vector<uint8_t> out(maxEncodedPlaneSize(bits.size()));
    out.resize(encodePlane(bits, 0, out));
    return out;
}

std::vector<uint8_t> bitsOf(std::initializer_list<std::pair<int, uint8_t>> runs) {
    std::vector<uint8_t> bits;
    for (auto [count, bit] : runs) bits.insert(bits.end(), count, bit);
    return bits;
}

// In the first case ten zeros give 0x0A. The next six pixels 1, 0, 1, 1, 0, 0 are no run and
// become the literal 0x80 | 0x60 | 0b01100 = 0xEC, and eight ones give 0x88. In the second, 70
// ones split into 64 (0xC1) and 6 (0x86), and the last three pixels are filled up with zeros to
// 0x70. In the third, the literal 0x67 takes three of the eight ones, so only five are left and
// they go into the literal 0xFE.
TEST(EncodePlane, worked_examples) {
    struct Case {
        std::vector<uint8_t> bits, codes;
    };
    std::vector<uint8_t> alternating;
    for (int k = 0; k < 16; ++k) alternating.push_back(k % 2 == 0);
    const Case cases[] = {
        {bitsOf({{10, 0}, {1, 1}, {1, 0}, {2, 1}, {2, 0}, {8, 1}}), {0x0A, 0xEC, 0x88}},
        {bitsOf({{70, 1}, {1, 0}, {1, 1}, {1, 0}}), {0xC1, 0x86, 0x70}},
        {bitsOf({{3, 0}, {8, 1}}), {0x67, 0xFE}},
        {alternating, {0xEA, 0xEA, 0xE8}},
        {bitsOf({{1600, 1}}), {0xD9}},
        {bitsOf({{65, 0}}), {0x41, 0x01}},
        {bitsOf({{6, 1}}), {0x86}},
        {bitsOf({{5, 1}}), {0xFE}},  // five equal pixels at the row end are no run
    };
    for (const Case& c : cases) EXPECT_EQ(encodeBits(c.bits), c.codes) << c.bits.size();
}

// Sixty pixels need at most ten bytes, one for six pixels. Nine bytes are refused with the result
// 0, and ten are just enough.
TEST(EncodePlane, refuses_a_buffer_that_could_overflow) {
    std::vector<uint8_t> row(60), out(9);
    for (size_t x = 0; x < row.size(); ++x) row[x] = x % 2;  // no runs: one literal per six pixels
    EXPECT_EQ(encodePlane(row, 0, out), 0u);
    out.resize(10);
    EXPECT_EQ(encodePlane(row, 0, out), 10u);
}

// Photo-like rows (slowly varying with noise), chart-like rows (long runs
// with sharp edges), pure noise, and stretches of four greys whose planes
// repeat one another (63, 50, 25 and 0 at 64 levels: plane 3 is plane 0,
// plane 5 plane 1), through every plane and back.
std::vector<uint8_t> makeRow(size_t width, int kind, int bits, std::mt19937& random) {
    std::vector<uint8_t> row(width);
    // The largest level that fits the planes, for example 15 for four bits.
    const int top = (1 << bits) - 1;
    constexpr int kFourGreys[] = {63, 50, 25, 0};
    int grey = kFourGreys[0];
    for (size_t x = 0; x < width; ++x) {
        int value = 0;
        // A ramp from 0 towards top with a jitter of -1, 0 or 1. At the left end the sum can be
        // -1, which the clamp below turns into 0.
        if (kind == 0) value = static_cast<int>(x * top / width) + static_cast<int>(random() % 3) - 1;
        else if (kind == 1) value = (x / 37) % 5 == 0 ? 0 : top;
        else if (kind == 3) {
            // The grey is redrawn with a chance of one in nine per pixel and otherwise kept, which
            // makes stretches of differing length.
            if (random() % 9 == 0) grey = kFourGreys[random() % 4];
            // With fewer than six bits only the low bits remain: 50 becomes 2 at four bits.
            value = grey & top;
        }
        else value = static_cast<int>(random());
        row[x] = static_cast<uint8_t>(std::clamp(value, 0, top) & top);
    }
    return row;
}

TEST(EncodePlane, round_trips_through_the_decoder_for_every_mode_and_width) {
    std::mt19937 random(7);
    for (PixelMode mode : {pixelModeBlackWhite, pixelMode16Greys, pixelMode64Greys}) {
        FaxFileInfo info;
        info.version33 = true;
        info.pixelMode = mode;
        for (size_t width : {16, 17, 63, 64, 65, 640, 1599, 1600}) {
            for (int kind = 0; kind < 4; ++kind) {
                // The value of the mode is used as the number of its top plane, so it has mode + 1
                // bits.
                std::vector<uint8_t> row = makeRow(width, kind, mode + 1, random);
                // The line starts with 0xCC, so the row comes back only if the top plane
                // overwrites it.
                std::vector<uint8_t> line(width, 0xCC), codes(maxEncodedPlaneSize(width));
                // Planes run from the top one down, the order in which the decoder first sets and
                // then adds.
                for (int plane = mode; plane >= 0; --plane) {
                    size_t size = encodePlane(row, plane, codes);
                    ASSERT_LE(size, maxEncodedPlaneSize(width));
                    // The codes buffer is reused for each plane. Only the first size bytes belong
                    // to this one; what follows may be left over from an earlier plane.
                    decodeRecord(std::span(codes).first(size), info, LineOutput::pixelValues, plane, line);
                }
                ASSERT_EQ(line, row) << "mode " << int(mode) << " width " << width << " kind " << kind;
            }
        }
    }
}

// All planes of a row at once give each plane exactly what encodePlane gives,
// and so do they from colour indices through a table of levels: each index
// is a level with random bits above the planes, which the table drops.
TEST(EncodePlanes, equal_the_planes_encoded_one_by_one) {
    std::mt19937 random(11);
    for (int planeCount : {1, 4, 6, 8}) {
        std::array<uint8_t, 256> table;
        for (size_t index = 0; index < table.size(); ++index)
            table[index] = static_cast<uint8_t>(index & ((1u << planeCount) - 1));
        // The small widths lie around the group of six pixels and around 16, the others around one
        // 64-bit word, with 1600 as a long row.
        for (size_t width : {1, 5, 6, 15, 16, 17, 64, 65, 1600}) {
            for (int kind = 0; kind < 4; ++kind) {
                std::vector<uint8_t> row = makeRow(width, kind, planeCount, random);
                std::vector<uint8_t> indices(row);
                // At eight planes the shift moves the random bits out of the byte, and the index
                // stays equal to the level.
                for (uint8_t& index : indices) index = static_cast<uint8_t>(index | (random() << planeCount));
                for (bool indexed : {false, true}) {
                    std::vector<std::vector<uint8_t>> buffers(planeCount,
                                                              std::vector<uint8_t>(maxEncodedPlaneSize(width)));
                    // The spans point into buffers, so the vectors must not be enlarged while the
                    // encoder uses them. The resize after the call only shrinks them.
                    std::vector<std::span<uint8_t>> out(buffers.begin(), buffers.end());
                    std::vector<size_t> lengths(planeCount);
                    ASSERT_TRUE(indexed ? encodeIndexedPlanes(indices, table, planeCount, out, lengths)
                                        : encodePlanes(row, planeCount, out, lengths));
                    for (int plane = 0; plane < planeCount; ++plane) {
                        std::vector<uint8_t> single(maxEncodedPlaneSize(width));
                        single.resize(encodePlane(row, plane, single));
                        buffers[plane].resize(lengths[plane]);
                        EXPECT_EQ(buffers[plane], single) << planeCount << " planes, width " << width << ", plane "
                                                          << plane << (indexed ? ", indexed" : "");
                    }
                }
            }
        }
    }
}

// The encoding rule pixel by pixel: from the left, six pixels of one bit
// begin a run that takes in every following pixel of that bit; any other six
// pixels (fewer at the row end, the missing ones 0) are one literal byte.
std::vector<uint8_t> referenceEncoding(const std::vector<bool>& bits) {
    std::vector<uint8_t> codes;
    const size_t width = bits.size();
    // Pixels behind the row end read as 0, which fills up the last literal.
    auto bitAt = [&](size_t x) { return x < width && bits[x]; };
    size_t x = 0;
    while (x < width) {
        // With fewer than six pixels left there can be no new run, even if they are all equal.
        bool sixEqual = x + 6 <= width;
        for (size_t k = 1; sixEqual && k < 6; ++k) sixEqual = bits[x + k] == bits[x];
        if (!sixEqual) {
            // The first pixel goes to bit 7 and 0x60 marks the literal. Pixels 1 to 5 follow in
            // bits 4 to 0.
            uint8_t literal = static_cast<uint8_t>(0x60 | bitAt(x) << 7);
            for (size_t k = 1; k < 6; ++k) literal |= static_cast<uint8_t>(bitAt(x + k) << (5 - k));
            codes.push_back(literal);
            x += 6;
            continue;
        }
        const bool bit = bits[x];
        size_t length = 0;
        while (x < width && bits[x] == bit) ++x, ++length;
        const uint8_t high = bit ? 0x80 : 0x00;
        // A long code counts 64-pixel units in five bits, so 31 units or 1984 pixels are its
        // limit; a count of 32 would set the bit that turns the code into a literal. A run of 5000
        // ones becomes 0xDF, 0xDF, 0xD0 and 0x88, which is 1984 + 1984 + 1024 + 8.
        for (; length >= 31 * 64; length -= 31 * 64) codes.push_back(high | 0x40 | 31);
        if (length >= 64) codes.push_back(static_cast<uint8_t>(high | 0x40 | length / 64));
        // A remainder of 0 gets no code, since a short run of length 0 would cover no pixels.
        if (length % 64 != 0) codes.push_back(static_cast<uint8_t>(high | length % 64));
    }
    return codes;
}

// Bits in stretches of runs and noise whose lengths the shape bounds.
struct RowShape {
    const char* name;
    // Must be at least 1, because the run length is drawn modulo this number.
    size_t longestRun;
    // May be 0, which leaves out the noise and puts run next to run.
    size_t longestNoise;
};

std::vector<bool> shapedBits(size_t width, const RowShape& shape, std::mt19937& random) {
    std::vector<bool> bits;
    bits.reserve(width);
    while (bits.size() < width) {
        const size_t run = 1 + random() % shape.longestRun;
        // The run is cut at the row width. Neighbouring stretches can draw the same bit and join,
        // so a run in the row may be longer than longestRun.
        bits.insert(bits.end(), std::min(run, width - bits.size()), random() % 2 == 1);
        const size_t noise = random() % (shape.longestNoise + 1);
        for (size_t k = 0; k < noise && bits.size() < width; ++k) bits.push_back(random() % 2 == 1);
    }
    return bits;
}

// Every plane of rows whose planes each have a shape of their own, through
// encodePlanes and encodePlane, against the rule pixel by pixel.
TEST(EncodePlanes, give_the_codes_of_the_rule_pixel_by_pixel) {
    const RowShape shapes[] = {
        {"short runs among literals", 12, 12},
        {"runs of five to seven", 7, 2},
        {"long runs", 3000, 8},
        {"noise", 1, 200},
        {"runs only", 200, 0},
    };
    std::vector<size_t> widths;
    for (size_t width = 1; width <= 200; ++width) widths.push_back(width);
    for (size_t width : {1599, 1600, 65535}) widths.push_back(width);
    std::mt19937 random(5);
    for (size_t width : widths) {
        for (int planeCount = 1; planeCount <= 8; ++planeCount) {
            std::vector<uint8_t> row(width);
            std::vector<std::vector<uint8_t>> expected(planeCount);
            std::vector<const char*> shapeNames(planeCount);
            for (int plane = 0; plane < planeCount; ++plane) {
                const RowShape& shape = shapes[random() % std::size(shapes)];
                shapeNames[plane] = shape.name;
                const std::vector<bool> bits = shapedBits(width, shape, random);
                for (size_t x = 0; x < width; ++x) row[x] |= static_cast<uint8_t>(bits[x] << plane);
                expected[plane] = referenceEncoding(bits);
            }
            // Bits above the planes asked for must not matter.
            for (uint8_t& level : row) level |= static_cast<uint8_t>(random() << planeCount);
            std::vector<std::vector<uint8_t>> buffers(planeCount, std::vector<uint8_t>(maxEncodedPlaneSize(width)));
            std::vector<std::span<uint8_t>> out(buffers.begin(), buffers.end());
            std::vector<size_t> lengths(planeCount);
            ASSERT_TRUE(encodePlanes(row, planeCount, out, lengths));
            for (int plane = 0; plane < planeCount; ++plane) {
                buffers[plane].resize(lengths[plane]);
                ASSERT_EQ(buffers[plane], expected[plane])
                    << "width " << width << ", " << planeCount << " planes, plane " << plane << ": " << shapeNames[plane];
                std::vector<uint8_t> single(maxEncodedPlaneSize(width));
                single.resize(encodePlane(row, plane, single));
                ASSERT_EQ(single, expected[plane]) << "width " << width << ", plane " << plane << ": " << shapeNames[plane];
            }
        }
    }
}

TEST(EncodePlanes, refuses_short_buffers_and_plane_counts_outside_one_to_eight) {
    // For 60 pixels a plane buffer needs ten bytes, so big just fits and small is one byte short.
    std::vector<uint8_t> row(60, 1), big(10), small(9);
    std::vector<size_t> lengths(9, 77);
    // All planes share one buffer. That is enough here, because only the results and lengths are
    // checked, not the codes.
    std::vector<std::span<uint8_t>> out(9, std::span<uint8_t>(big));
    EXPECT_FALSE(encodePlanes(row, 0, out, lengths));
    EXPECT_FALSE(encodePlanes(row, 9, out, lengths));
    out[2] = small;
    EXPECT_FALSE(encodePlanes(row, 3, out, lengths));
    // The 77 is still there after three refused calls, so a refusal leaves this length untouched
    // even when only the third buffer is too short.
    EXPECT_EQ(lengths[0], 77u);
    // With two planes the short third buffer no longer matters, and neither do the surplus entries
    // in out and lengths.
    EXPECT_TRUE(encodePlanes(row, 2, out, lengths));
    // Sixty ones are a single short run, which takes one byte.
    EXPECT_EQ(lengths[0], 1u);
}

TEST(EncodePlane, rows_wider_than_the_long_run_limit_stay_decodable) {
    FaxFileInfo info;
    info.version33 = true;
    info.pixelMode = pixelModeBlackWhite;
    std::vector<uint8_t> row(5000, 1), line(5000, 0), codes(maxEncodedPlaneSize(5000));
    size_t size = encodePlane(row, 0, codes);
    // A code with both bits of 0x60 set would be read as a literal. A row of equal pixels must not
    // contain one, even where its run has to be split over several long codes.
    for (size_t k = 0; k < size; ++k) EXPECT_NE(codes[k] & 0x60, 0x60);
    decodeRecord(std::span(codes).first(size), info, LineOutput::pixelValues, 0, line);
    EXPECT_EQ(line, row);
}

}  // namespace
