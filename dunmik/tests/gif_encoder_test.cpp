// The GIF writer and LZW encoder on their own: exact bytes where the format's
// examples give them, giflib reading back everything else.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fax_fixture.h"
#include "file_bytes.h"
#include "temporary_folder.h"
#include "gif_encoder.h"
#include "giflib_reader.h"
#include "reference_lzw.h"

namespace {

using Rows = std::vector<std::vector<uint8_t>>;

FaxFileInfo pictureInfo(PixelMode mode, uint16_t width, uint16_t height) {
    FaxFileInfo info;
    info.pixelMode = mode;
    info.pixelsPerLine = width;
    info.lineCount = height;
    return info;
}

struct Encoded {
    std::vector<uint8_t> bytes;
    std::string progress;  // what the writer printed
};

enum class Existing { removed, kept };

// Writes rows as a whole GIF; an earlier file of that name is removed first
// unless kept (the writer then replaces it).
Encoded encode(const std::string& path, const FaxFileInfo& info, const Rows& rows,
               Existing existing = Existing::removed) {
    if (existing == Existing::removed) std::remove(path.c_str());
    char* text = nullptr;
    size_t size = 0;
    std::FILE* progress = open_memstream(&text, &size);
    {
        GifEncoder gif;
        EXPECT_EQ(createGif(path, info, -1, progress, gif), 0);
        EXPECT_TRUE(reserveLzwTables(gif));
        resetLzwEncoder(gif);
        for (const auto& row : rows) compressRow(gif, row);
        EXPECT_EQ(finishGif(gif), 0);
    }
    std::fclose(progress);
    Encoded result{readBytes(path), std::string(text, size)};
    std::free(text);
    return result;
}

long stars(const Encoded& encoded) {
    return std::count(encoded.progress.begin(), encoded.progress.end(), '*');
}

Rows reversedRows(Rows rows) {
    for (auto& row : rows) std::reverse(row.begin(), row.end());
    return rows;
}

class GifEncoderTest : public TestWithDirectory {};

TEST_F(GifEncoderTest, writes_the_all_white_two_by_two_picture_byte_for_byte) {
    Encoded gif = encode(dir + "white.gif", pictureInfo(pixelModeBlackWhite, 2, 2), {{1, 1}, {1, 1}});
    const std::vector<uint8_t> expected = {
        0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x02, 0x00, 0x02, 0x00, 0xE0, 0x00, 0x00,
        0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00,
        0x02, 0x00, 0x00, 0x02, 0x02, 0x8C, 0x53, 0x00, 0x3B};
    EXPECT_EQ(gif.bytes, expected);
    EXPECT_EQ(gif.progress, "opening " + dir + "white.gif for output\r\n*");
}

TEST_F(GifEncoderTest, writes_the_three_by_two_picture_with_its_width_change_and_flush_byte) {
    Encoded gif = encode(dir + "three.gif", pictureInfo(pixelModeBlackWhite, 3, 2), {{0, 1, 1}, {1, 1, 0}});
    const std::vector<uint8_t> expected = {
        0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x03, 0x00, 0x02, 0x00, 0xE0, 0x00, 0x00,
        0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00,
        0x02, 0x00, 0x00, 0x02, 0x04, 0x44, 0x1E, 0x50, 0x00, 0x00, 0x3B};
    EXPECT_EQ(gif.bytes, expected);
}

TEST_F(GifEncoderTest, header_and_grey_ramp_match_each_pixel_mode) {
    struct Case {
        PixelMode mode;
        int entries;
        uint8_t screenFlags;
        uint8_t codeSize;
    };
    for (const Case& c : {Case{pixelModeBlackWhite, 2, 0xE0, 2}, Case{pixelMode16Greys, 16, 0xE3, 4},
                          Case{pixelMode64Greys, 64, 0xE5, 6}}) {
        SCOPED_TRACE(c.entries);
        const std::string path = dir + "ramp.gif";
        Encoded gif = encode(path, pictureInfo(c.mode, 300, 2), randomRows(300, 2, c.entries, 7));
        ASSERT_GT(gif.bytes.size(), 13u + 3 * c.entries + 10);
        EXPECT_EQ(gif.bytes[10], c.screenFlags);
        const size_t descriptor = 13 + 3 * static_cast<size_t>(c.entries);
        EXPECT_EQ(gif.bytes[descriptor], ',');
        EXPECT_EQ(gif.bytes[descriptor + 9], c.screenFlags & 7);  // image flags: p
        EXPECT_EQ(gif.bytes[descriptor + 10], c.codeSize);
        auto picture = slurpGif(path);
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->colours.size(), static_cast<size_t>(c.entries));
        EXPECT_EQ(picture->colours.front(), (std::array<uint8_t, 3>{0, 0, 0}));
        EXPECT_EQ(picture->colours.back(), (std::array<uint8_t, 3>{255, 255, 255}));
        for (int i = 0; i < c.entries; ++i) {
            auto grey = static_cast<uint8_t>(i * 255 / (c.entries - 1));
            EXPECT_EQ(picture->colours[i], (std::array<uint8_t, 3>{grey, grey, grey})) << i;
        }
    }
    // 64 greys: the ramp steps 4 or 5, rounded down.
    Encoded gif = encode(dir + "grey64.gif", pictureInfo(pixelMode64Greys, 1, 1), {{0}});
    EXPECT_EQ(gif.bytes[13 + 3 * 20], 80);
    EXPECT_EQ(gif.bytes[13 + 3 * 21], 85);
    EXPECT_EQ(gif.bytes[13 + 3 * 22], 89);
}

TEST_F(GifEncoderTest, pictures_that_fill_the_dictionary_read_back_exactly) {
    struct Case {
        PixelMode mode;
        int entries;
        int width;
        int height;
    };
    for (const Case& c : {Case{pixelModeBlackWhite, 2, 411, 400}, Case{pixelMode16Greys, 16, 160, 120},
                          Case{pixelMode64Greys, 64, 97, 150}, Case{pixelMode16Greys, 16, 1, 30000}}) {
        SCOPED_TRACE(c.entries);
        SCOPED_TRACE(c.width);
        const std::string path = dir + "full.gif";
        Rows rows = randomRows(c.width, c.height, c.entries, 11);
        Encoded gif = encode(path, pictureInfo(c.mode, static_cast<uint16_t>(c.width),
                                               static_cast<uint16_t>(c.height)), rows);
        EXPECT_GT(stars(gif), 2);
        std::string error;
        auto picture = slurpGif(path, &error);
        ASSERT_TRUE(picture) << error;
        EXPECT_EQ(picture->rows, rows);
        // Every sub-block but the last carries 252 bytes.
        auto lengths = subBlockLengths(gif.bytes);
        ASSERT_GT(lengths.size(), 1u);
        for (size_t i = 0; i + 1 < lengths.size(); ++i) EXPECT_EQ(lengths[i], 252u) << i;
    }
}

TEST_F(GifEncoderTest, one_colour_picture_needs_a_single_dictionary) {
    const std::string path = dir + "one.gif";
    Rows rows(400, std::vector<uint8_t>(400, 9));
    Encoded gif = encode(path, pictureInfo(pixelMode16Greys, 400, 400), rows);
    EXPECT_EQ(stars(gif), 1);
    auto picture = slurpGif(path);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->rows, rows);
}

TEST_F(GifEncoderTest, a_picture_one_pixel_wide_strings_span_rows) {
    const std::string path = dir + "column.gif";
    Rows rows(40, std::vector<uint8_t>(1, 1));
    Encoded gif = encode(path, pictureInfo(pixelModeBlackWhite, 1, 40), rows);
    auto picture = slurpGif(path);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->rows, rows);
    // Forty white pixels, one per row, make strings of 1 to 8 pixels and a
    // last one of 4: clear, 1, 6, 7 at 3 bits, then 8 to 12, the last string
    // 8 and the end code at 4 bits; 40 bits, five bytes and the flush byte.
    EXPECT_EQ(gif.bytes.size(), 13u + 6 + 10 + 1 + (1 + 6) + 2);
}

TEST_F(GifEncoderTest, reverse_flag_walks_each_row_backwards) {
    const std::string path = dir + "reverse.gif";
    FaxFileInfo info = pictureInfo(pixelMode16Greys, 3, 2);
    Rows rows = {{0, 1, 2}, {3, 4, 5}};
    struct Case {
        bool rightToLeft;
        bool bottomToTop;
        bool reversed;
    };
    for (const Case& c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true},
                          Case{true, true, false}}) {
        info.rightToLeft = c.rightToLeft;
        info.bottomToTop = c.bottomToTop;
        encode(path, info, rows);
        auto picture = slurpGif(path);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->rows, c.reversed ? reversedRows(rows) : rows)
            << c.rightToLeft << c.bottomToTop;
    }
}

TEST_F(GifEncoderTest, values_beyond_the_colour_table_are_kept_inside_it) {
    const std::string path = dir + "masked.gif";
    encode(path, pictureInfo(pixelMode16Greys, 4, 1), {{22, 15, 16, 255}});
    auto picture = slurpGif(path);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->rows, (Rows{{6, 15, 0, 15}}));
}

TEST_F(GifEncoderTest, data_ending_on_a_sub_block_boundary_get_no_empty_sub_block) {
    // Find a one-colour picture whose compressed data fill whole sub-blocks.
    for (int height = 1; height < 400; ++height) {
        const std::string path = dir + "boundary.gif";
        Rows rows(static_cast<size_t>(height), std::vector<uint8_t>(97, 1));
        Encoded gif = encode(path, pictureInfo(pixelModeBlackWhite, 97, static_cast<uint16_t>(height)), rows);
        auto lengths = subBlockLengths(gif.bytes);
        size_t data = 0;
        for (size_t length : lengths) data += length;
        if (data % 252 != 0) continue;
        EXPECT_EQ(lengths.back(), 252u);
        // The last data byte, the terminator and the trailer: nothing between.
        const size_t end = gif.bytes.size();
        EXPECT_EQ(gif.bytes[end - 2], 0x00);
        EXPECT_EQ(gif.bytes[end - 1], ';');
        EXPECT_EQ(end, 13 + 6 + 11 + data + lengths.size() + 2);
        std::string error;
        auto picture = slurpGif(path, &error);
        ASSERT_TRUE(picture) << error;
        EXPECT_EQ(picture->rows, rows);
        return;
    }
    FAIL() << "no picture ends on a sub-block boundary";
}

TEST_F(GifEncoderTest, a_picture_without_pixels_holds_the_clear_and_the_end_code) {
    struct Case {
        PixelMode mode;
        uint16_t width;
        uint16_t height;
        std::vector<uint8_t> data;  // code size byte, sub-blocks, terminator, trailer
    };
    for (const Case& c : {Case{pixelModeBlackWhite, 0, 5, {0x02, 0x01, 0x2C, 0x00, 0x3B}},
                          Case{pixelMode16Greys, 7, 0, {0x04, 0x02, 0x30, 0x02, 0x00, 0x3B}},
                          Case{pixelMode64Greys, 0, 0, {0x06, 0x02, 0xC0, 0x20, 0x00, 0x3B}}}) {
        Rows rows(c.height, std::vector<uint8_t>(c.width));
        Encoded gif = encode(dir + "empty.gif", pictureInfo(c.mode, c.width, c.height), rows);
        ASSERT_GE(gif.bytes.size(), c.data.size());
        EXPECT_EQ(std::vector<uint8_t>(gif.bytes.end() - static_cast<long>(c.data.size()), gif.bytes.end()),
                  c.data);
    }
}

TEST_F(GifEncoderTest, an_existing_longer_file_is_replaced_whole) {
    const std::string path = dir + "old.gif";
    encode(path, pictureInfo(pixelMode64Greys, 200, 200), randomRows(200, 200, 64, 3));
    const size_t oldSize = readBytes(path).size();
    Rows rows = {{1, 0}, {0, 1}};
    Encoded gif = encode(path, pictureInfo(pixelModeBlackWhite, 2, 2), rows, Existing::kept);
    // Nothing of the old file stays behind the new trailer.
    EXPECT_LT(gif.bytes.size(), oldSize);
    EXPECT_EQ(gif.bytes.back(), ';');
    auto picture = slurpGif(path);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->rows, rows);
}

TEST_F(GifEncoderTest, create_fails_where_the_header_cannot_be_written) {
    std::FILE* progress = std::tmpfile();
    FaxFileInfo info = pictureInfo(pixelMode16Greys, 10, 10);
    {
        GifEncoder gif;
        EXPECT_EQ(createGif(dir + "missing/x.gif", info, -1, progress, gif), -1);
    }
    {
        GifEncoder gif;
        EXPECT_EQ(createGif("/dev/full", info, -1, progress, gif), -1);
    }
    std::fclose(progress);
}

TEST_F(GifEncoderTest, create_refuses_to_write_over_the_picture_being_read) {
    const std::string path = dir + "same.gif";
    const std::vector<uint8_t> content = {'P', 'I', 'X', 'M', 'O', 'R', 'E'};
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    int input = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(input, 0);
    std::FILE* progress = std::tmpfile();
    {
        GifEncoder gif;
        EXPECT_EQ(createGif(path, pictureInfo(pixelMode16Greys, 10, 10), input, progress, gif), -1);
    }
    std::fclose(progress);
    ::close(input);
    EXPECT_EQ(readBytes(path), content);
}

TEST_F(GifEncoderTest, every_data_byte_is_that_of_the_child_and_sibling_dictionary) {
    struct Case {
        PixelMode mode;
        int rootSize;
        int width;
        int height;
        bool reverse;
    };
    for (const Case& c : {Case{pixelModeBlackWhite, 2, 333, 420, false}, Case{pixelMode16Greys, 4, 150, 140, true},
                          Case{pixelMode64Greys, 6, 101, 170, false}, Case{pixelMode64Greys, 6, 1, 9000, false},
                          Case{pixelMode16Greys, 4, 1600, 40, false}}) {
        SCOPED_TRACE(::testing::Message() << c.rootSize << " " << c.width << "x" << c.height);
        // Random pixels with runs in between, so that strings grow long too.
        Rows rows = randomRows(c.width, c.height, 2 << c.mode, 53);
        for (size_t y = 0; y < rows.size(); y += 3) std::fill(rows[y].begin(), rows[y].end(), rows[y][0]);
        FaxFileInfo info = pictureInfo(c.mode, static_cast<uint16_t>(c.width), static_cast<uint16_t>(c.height));
        info.rightToLeft = c.reverse;
        Encoded gif = encode(dir + "ref.gif", info, rows);
        const size_t dataStart = 13 + 3 * (size_t{2} << c.mode) + 11;
        ASSERT_GT(gif.bytes.size(), dataStart);
        EXPECT_EQ(gif.bytes[dataStart - 1], c.rootSize);
        EXPECT_EQ(std::vector<uint8_t>(gif.bytes.begin() + static_cast<long>(dataStart), gif.bytes.end()),
                  referenceLzwData(rows, c.rootSize, c.reverse));
    }
}

}  // namespace
