// Whole conversions: fax picture files of every kind in, giflib reading the
// GIFs back to the fax picture's pixel values.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dunmik_driver.h"
#include "fax_fixture.h"
#include "file_bytes.h"
#include "temporary_folder.h"
#include "giflib_reader.h"

namespace {

using Rows = std::vector<std::vector<uint8_t>>;

int convert(const std::string& fax, const std::string& gif, const KeyWaiting& key = [] { return false; }) {
    std::FILE* out = std::tmpfile();
    int status = runDunmik(std::vector<std::string>{fax, gif}, out, key);
    std::fclose(out);
    return status;
}

FaxFixture picture(PixelMode mode, bool version33, int width, const Rows& rows) {
    FaxFixture fixture;
    fixture.pixelMode = mode;
    fixture.version33 = version33;
    fixture.pixelsPerLine = static_cast<uint16_t>(width);
    for (const auto& row : rows) appendLine(fixture, row);
    return fixture;
}

int entriesOf(PixelMode mode) { return 2 << mode; }

class ConversionTest : public TestWithDirectory {
protected:
    // Converts fixture and reads the GIF back; the colour table must be the
    // grey ramp of the picture's mode.
    Rows convertAndRead(const FaxFixture& fixture, int status = kExitSuccess) {
        writeFaxFile(dir + "in.fax", fixture);
        EXPECT_EQ(convert(dir + "in.fax", dir + "out"), status);
        std::string error;
        auto gif = slurpGif(dir + "out.gif", &error);
        if (!gif) {
            ADD_FAILURE() << error;
            return {};
        }
        const int entries = entriesOf(fixture.pixelMode);
        EXPECT_EQ(gif->width, fixture.pixelsPerLine);
        EXPECT_EQ(gif->colours.size(), static_cast<size_t>(entries));
        for (int i = 0; i < static_cast<int>(gif->colours.size()); ++i) {
            EXPECT_EQ(gif->colours[i][0], i * 255 / (entries - 1));
        }
        return gif->rows;
    }
};

TEST_F(ConversionTest, every_mode_version_and_direction_reads_back_exactly) {
    struct Mode {
        PixelMode mode;
        bool version33;
        int limit;  // pixel values the coding carries
    };
    // Version 2.5 carries 4-bit values even when marked as 64 greys.
    const Mode modes[] = {{pixelModeBlackWhite, true, 2},  {pixelMode16Greys, true, 16},
                          {pixelMode64Greys, true, 64},    {pixelModeBlackWhite, false, 2},
                          {pixelMode16Greys, false, 16},   {pixelMode64Greys, false, 16}};
    for (const Mode& m : modes) {
        for (int flags = 0; flags < 4; ++flags) {
            SCOPED_TRACE(::testing::Message() << "mode " << int(m.mode) << " 3.3 " << m.version33
                                              << " flags " << flags);
            Rows rows = randomRows(13, 7, m.limit, 5 + flags);
            // Long runs too, so that both kinds of code occur.
            std::fill(rows[2].begin(), rows[2].end(), static_cast<uint8_t>(m.limit - 1));
            FaxFixture fixture = picture(m.mode, m.version33, 13, rows);
            fixture.rightToLeft = flags & 1;
            fixture.bottomToTop = flags & 2;
            // Rows go to the GIF in file order, walked backwards when exactly
            // one direction flag is set: upright or half a turn, never mirrored.
            if (flags == 1 || flags == 2) {
                for (auto& row : rows) std::reverse(row.begin(), row.end());
            }
            EXPECT_EQ(convertAndRead(fixture), rows);
        }
    }
}

TEST_F(ConversionTest, a_picture_filling_the_dictionary_reads_back_exactly) {
    for (PixelMode mode : {pixelModeBlackWhite, pixelMode16Greys, pixelMode64Greys}) {
        SCOPED_TRACE(int(mode));
        const int height = mode == pixelModeBlackWhite ? 500 : 100;
        Rows rows = randomRows(300, height, entriesOf(mode), 17);
        std::FILE* out = std::tmpfile();
        writeFaxFile(dir + "big.fax", picture(mode, true, 300, rows));
        std::remove((dir + "big.gif").c_str());  // a GIF there would not be replaced
        ASSERT_EQ(runDunmik(std::vector<std::string>{dir + "big.fax"}, out, [] { return false; }), 0);
        std::rewind(out);
        std::string text;
        for (int c; (c = std::fgetc(out)) != EOF;) text.push_back(static_cast<char>(c));
        std::fclose(out);
        EXPECT_GT(std::count(text.begin(), text.end(), '*'), 1);
        auto gif = slurpGif(dir + "big.gif");
        ASSERT_TRUE(gif);
        EXPECT_EQ(gif->rows, rows);
    }
}

TEST_F(ConversionTest, one_pixel_wide_pictures_read_back_exactly) {
    for (bool version33 : {false, true}) {
        Rows rows = randomRows(1, 500, 16, 23);
        EXPECT_EQ(convertAndRead(picture(pixelMode16Greys, version33, 1, rows)), rows);
    }
}

TEST_F(ConversionTest, lines_wider_than_4096_pixels_and_long_records_convert_whole) {
    // A version 2.5 literal record of 9000 grey pixels takes 4572 bytes.
    Rows rows = randomRows(9000, 3, 16, 29);
    FaxFixture fixture = picture(pixelMode16Greys, false, 9000, rows);
    ASSERT_GT(fixture.records[0].size(), 4096u);
    EXPECT_EQ(convertAndRead(fixture), rows);
    Rows wide = randomRows(65535, 2, 64, 31);
    EXPECT_EQ(convertAndRead(picture(pixelMode64Greys, true, 65535, wide)), wide);
}

TEST_F(ConversionTest, a_short_version_2_5_record_keeps_the_previous_line_tail) {
    FaxFixture fixture = picture(pixelModeBlackWhite, false, 16, {Rows{std::vector<uint8_t>(16, 1)}});
    fixture.records.push_back({0x01, 0x00});  // a literal of one byte: eight black pixels
    Rows expected = {std::vector<uint8_t>(16, 1), {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}};
    EXPECT_EQ(convertAndRead(fixture), expected);
}

TEST_F(ConversionTest, first_line_positions_no_code_reaches_are_black) {
    FaxFixture fixture;
    fixture.pixelsPerLine = 10;
    fixture.version33 = false;
    fixture.records.push_back({0x01, 0xFF});  // pixels 15, 15, then nothing
    EXPECT_EQ(convertAndRead(fixture), (Rows{{15, 15, 0, 0, 0, 0, 0, 0, 0, 0}}));
}

TEST_F(ConversionTest, later_planes_add_into_the_previous_line_tail_inside_the_colour_table) {
    // Line 1 all white (15). Line 2: its first plane reaches only the first
    // two pixels (both 0); the planes of 4, 2 and 1 reach all six, so the
    // first two become 7 and the old 15s take 7 more: 22, kept inside the
    // 16-entry table as 6.
    FaxFixture fixture = picture(pixelMode16Greys, true, 6, {Rows{std::vector<uint8_t>(6, 15)}});
    fixture.records.push_back({0x02});
    for (int plane = 0; plane < 3; ++plane) fixture.records.push_back({0x86});
    EXPECT_EQ(convertAndRead(fixture), (Rows{std::vector<uint8_t>(6, 15), {7, 7, 6, 6, 6, 6}}));
}

TEST_F(ConversionTest, an_incomplete_last_version_3_3_line_is_not_written_or_counted) {
    Rows rows = randomRows(20, 3, 64, 37);
    FaxFixture fixture = picture(pixelMode64Greys, true, 20, rows);
    fixture.records.resize(fixture.records.size() - 2);  // the last line lacks two planes
    rows.pop_back();
    // The GIF of the whole lines is written; the damage fails the run.
    Rows read = convertAndRead(fixture, kExitFailure);
    EXPECT_EQ(read, rows);
    int height = 0;
    readGifRows(dir + "out.gif", &height);
    EXPECT_EQ(height, 2);
}

// A key test that finds a key from its nth call on.
KeyWaiting keyFromCall(int n) {
    return [n, calls = 0]() mutable { return ++calls >= n; };
}

TEST_F(ConversionTest, a_key_stops_the_conversion_and_drops_a_line_it_interrupts) {
    struct Case {
        bool version33;
        int keyAt;     // the call of the key test that finds the key
        size_t rows;   // rows written
    };
    // Version 2.5 tests after each line; version 3.3 (16 greys) also after
    // each of the first three plane records of a line.
    for (const Case& c : {Case{false, 1, 1}, Case{false, 3, 3}, Case{true, 1, 0}, Case{true, 3, 0},
                          Case{true, 4, 1}, Case{true, 6, 1}, Case{true, 8, 2}}) {
        SCOPED_TRACE(::testing::Message() << c.version33 << " key at " << c.keyAt);
        Rows rows = randomRows(30, 5, 16, 41);
        writeFaxFile(dir + "key.fax", picture(pixelMode16Greys, c.version33, 30, rows));
        EXPECT_EQ(convert(dir + "key.fax", dir + "key", keyFromCall(c.keyAt)), 0);
        int height = 0;
        Rows read = readGifRows(dir + "key.gif", &height);
        EXPECT_EQ(height, 5);  // the header states the full height
        rows.resize(c.rows);
        EXPECT_EQ(read, rows);
    }
}

// A picture of a million pixels or more is decoded on a second thread while
// this one compresses: the same pixels, and a key stops it at the same line.
TEST_F(ConversionTest, a_picture_decoded_on_a_second_thread_reads_back_exactly_and_stops_at_a_key) {
    Rows rows = randomRows(1024, 1024, 16, 43);
    EXPECT_EQ(convertAndRead(picture(pixelMode16Greys, true, 1024, rows)), rows);
    writeFaxFile(dir + "key.fax", picture(pixelMode16Greys, false, 1024, rows));
    EXPECT_EQ(convert(dir + "key.fax", dir + "key", keyFromCall(700)), 0);
    rows.resize(700);
    int height = 0;
    EXPECT_EQ(readGifRows(dir + "key.gif", &height), rows);
}

}  // namespace
