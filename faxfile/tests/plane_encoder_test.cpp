#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "line_codec.h"
#include "plane_encoder.h"

namespace {

std::vector<uint8_t> encodeBits(const std::vector<uint8_t>& bits) {
    std::vector<uint8_t> out(maxEncodedPlaneSize(bits.size()));
    out.resize(encodePlane(bits, 0, out));
    return out;
}

std::vector<uint8_t> bitsOf(std::initializer_list<std::pair<int, uint8_t>> runs) {
    std::vector<uint8_t> bits;
    for (auto [count, bit] : runs) bits.insert(bits.end(), count, bit);
    return bits;
}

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

TEST(EncodePlane, refuses_a_buffer_that_could_overflow) {
    std::vector<uint8_t> row(60), out(9);
    for (size_t x = 0; x < row.size(); ++x) row[x] = x % 2;  // no runs: one literal per six pixels
    EXPECT_EQ(encodePlane(row, 0, out), 0u);
    out.resize(10);
    EXPECT_EQ(encodePlane(row, 0, out), 10u);
}

// Photo-like rows (slowly varying with noise), chart-like rows (long runs
// with sharp edges) and pure noise, through every plane and back.
std::vector<uint8_t> makeRow(size_t width, int kind, int bits, std::mt19937& random) {
    std::vector<uint8_t> row(width);
    const int top = (1 << bits) - 1;
    for (size_t x = 0; x < width; ++x) {
        int value = 0;
        if (kind == 0) value = static_cast<int>(x * top / width) + static_cast<int>(random() % 3) - 1;
        else if (kind == 1) value = (x / 37) % 5 == 0 ? 0 : top;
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
            for (int kind = 0; kind < 3; ++kind) {
                std::vector<uint8_t> row = makeRow(width, kind, mode + 1, random);
                std::vector<uint8_t> line(width, 0xCC), codes(maxEncodedPlaneSize(width));
                for (int plane = mode; plane >= 0; --plane) {
                    size_t size = encodePlane(row, plane, codes);
                    ASSERT_LE(size, maxEncodedPlaneSize(width));
                    decodeRecord(std::span(codes).first(size), info, LineOutput::pixelValues, plane, line);
                }
                ASSERT_EQ(line, row) << "mode " << int(mode) << " width " << width << " kind " << kind;
            }
        }
    }
}

// All planes of a row at once give each plane exactly what encodePlane gives.
TEST(EncodePlanes, equal_the_planes_encoded_one_by_one) {
    std::mt19937 random(11);
    for (int planeCount : {1, 4, 6, 8}) {
        for (size_t width : {1, 5, 6, 15, 16, 17, 64, 65, 1600}) {
            for (int kind = 0; kind < 3; ++kind) {
                std::vector<uint8_t> row = makeRow(width, kind, planeCount, random);
                std::vector<std::vector<uint8_t>> buffers(planeCount, std::vector<uint8_t>(maxEncodedPlaneSize(width)));
                std::vector<std::span<uint8_t>> out(buffers.begin(), buffers.end());
                std::vector<size_t> lengths(planeCount);
                ASSERT_TRUE(encodePlanes(row, planeCount, out, lengths));
                for (int plane = 0; plane < planeCount; ++plane) {
                    std::vector<uint8_t> single(maxEncodedPlaneSize(width));
                    single.resize(encodePlane(row, plane, single));
                    buffers[plane].resize(lengths[plane]);
                    EXPECT_EQ(buffers[plane], single) << planeCount << " planes, width " << width << ", plane " << plane;
                }
            }
        }
    }
}

TEST(EncodePlanes, refuses_short_buffers_and_plane_counts_outside_one_to_eight) {
    std::vector<uint8_t> row(60, 1), big(10), small(9);
    std::vector<size_t> lengths(9, 77);
    std::vector<std::span<uint8_t>> out(9, std::span<uint8_t>(big));
    EXPECT_FALSE(encodePlanes(row, 0, out, lengths));
    EXPECT_FALSE(encodePlanes(row, 9, out, lengths));
    out[2] = small;
    EXPECT_FALSE(encodePlanes(row, 3, out, lengths));
    EXPECT_EQ(lengths[0], 77u);
    EXPECT_TRUE(encodePlanes(row, 2, out, lengths));
    EXPECT_EQ(lengths[0], 1u);
}

TEST(EncodePlane, rows_wider_than_the_long_run_limit_stay_decodable) {
    FaxFileInfo info;
    info.version33 = true;
    info.pixelMode = pixelModeBlackWhite;
    std::vector<uint8_t> row(5000, 1), line(5000, 0), codes(maxEncodedPlaneSize(5000));
    size_t size = encodePlane(row, 0, codes);
    for (size_t k = 0; k < size; ++k) EXPECT_NE(codes[k] & 0x60, 0x60);
    decodeRecord(std::span(codes).first(size), info, LineOutput::pixelValues, 0, line);
    EXPECT_EQ(line, row);
}

}  // namespace
