#include <gtest/gtest.h>

#include <vector>

#include "fax_fixture.h"
#include "file_bytes.h"
#include "temporary_folder.h"
#include "line_codec.h"
#include "line_record.h"

namespace {

FaxFileInfo pictureInfo(uint16_t width, PixelMode mode, bool version33) {
    FaxFileInfo info;
    info.pixelsPerLine = width;
    info.pixelMode = mode;
    info.version33 = version33;
    return info;
}

// The default fill 0xEE is no pixel value expected in these tests, so a pixel left unwritten by
// mistake shows up in the comparison.
std::vector<uint8_t> decode25(const std::vector<uint8_t>& codes, uint16_t width, PixelMode mode,
                              LineOutput output = LineOutput::pixelValues, uint8_t fill = 0xEE) {
    std::vector<uint8_t> line(width, fill);
    decodeRecord(codes, pictureInfo(width, mode, false), output, 0, line);
    return line;
}

std::vector<uint8_t> repeat(std::initializer_list<uint8_t> pattern, size_t times) {
    std::vector<uint8_t> out;
    for (size_t k = 0; k < times; ++k) out.insert(out.end(), pattern);
    return out;
}

TEST(Version25, worked_examples) {
    // 0x83 repeats the next byte three times and 0x02 announces two literal bytes. Black/white
    // bytes are read from the lowest bit up, so 0x0F gives 1, 1, 1, 1, 0, 0, 0, 0, and 3 * 8 + 2 *
    // 8 pixels fill the width of 40.
    std::vector<uint8_t> expected = repeat({1, 1, 1, 1, 0, 0, 0, 0}, 3);
    std::vector<uint8_t> tail = {0, 1, 0, 1, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(decode25({0x83, 0x0F, 0x02, 0xAA, 0x01}, 40, pixelModeBlackWhite), expected);

    // 0xC1 begins a long run: its low bits and the next byte form the count, 0x12C or 300. The
    // value byte 0x35 holds two pixels, low half first, so 5 comes before 3.
    EXPECT_EQ(decode25({0xC1, 0x2C, 0x35}, 600, pixelMode16Greys), repeat({5, 3}, 300));
    // As samples, 16-grey values are multiplied by 4: 5 becomes 20 and 3 becomes 12.
    EXPECT_EQ(decode25({0xC1, 0x2C, 0x35}, 600, pixelMode16Greys, LineOutput::samples), repeat({20, 12}, 300));
    EXPECT_EQ(decode25({0x03, 0x21, 0x43, 0x65}, 6, pixelMode16Greys), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST(Version25, cuts_at_the_line_end_and_keeps_unreached_pixels) {
    // Width 10, black/white: the last value byte's upper six bits are dropped.
    EXPECT_EQ(decode25({0x02, 0xFF, 0xFF}, 10, pixelModeBlackWhite), std::vector<uint8_t>(10, 1));
    // A record that codes only 4 pixels leaves the rest as they were.
    EXPECT_EQ(decode25({0x02, 0x21, 0x43}, 6, pixelMode16Greys, LineOutput::pixelValues, 9),
              (std::vector<uint8_t>{1, 2, 3, 4, 9, 9}));
    // Black/white Samples are 0 and 63; the 64-grey bit does not change the 2.5 coding.
    EXPECT_EQ(decode25({0x81, 0x05}, 4, pixelModeBlackWhite, LineOutput::samples),
              (std::vector<uint8_t>{63, 0, 63, 0}));
    // 0xF0 is still read as two pixels of four bits, 0 and then 15.
    EXPECT_EQ(decode25({0x01, 0xF0}, 2, pixelMode64Greys), (std::vector<uint8_t>{0, 15}));
}

TEST(Version25, codes_reaching_past_the_record_end_stop_there) {
    // A run without its value byte, a long run without its count byte, and a
    // literal of five bytes of which two exist.
    EXPECT_EQ(decode25({0x01, 0x21, 0x85}, 4, pixelMode16Greys, LineOutput::pixelValues, 9),
              (std::vector<uint8_t>{1, 2, 9, 9}));
    EXPECT_EQ(decode25({0xC0}, 2, pixelMode16Greys, LineOutput::pixelValues, 9), (std::vector<uint8_t>{9, 9}));
    EXPECT_EQ(decode25({0x05, 0x21, 0x43}, 6, pixelMode16Greys, LineOutput::pixelValues, 9),
              (std::vector<uint8_t>{1, 2, 3, 4, 9, 9}));
}

TEST(Version33, planes_set_then_add_in_both_output_mappings) {
    // Level 11 in 16 greys: planes 3, 1, 0 set, plane 2 clear.
    FaxFileInfo info = pictureInfo(6, pixelMode16Greys, true);
    // 0x86 is a run of six ones and 0x06 a run of six zeros, listed from plane 3 down to plane 0:
    // 8 + 0 + 2 + 1 = 11, or 32 + 0 + 8 + 4 = 44 as samples.
    const std::vector<std::vector<uint8_t>> planes = {{0x86}, {0x06}, {0x86}, {0x86}};
    for (auto [output, value] : {std::pair{LineOutput::pixelValues, 11}, std::pair{LineOutput::samples, 44}}) {
        std::vector<uint8_t> line(6, 0x77);
        // Plane 3 must come first, because it overwrites the 0x77 in the line while the lower
        // planes add to what is there.
        for (int k = 0; k < 4; ++k) decodeRecord(planes[k], info, output, 3 - k, line);
        EXPECT_EQ(line, std::vector<uint8_t>(6, value));
    }
    // Black/white 3.3: one plane, values 0/1, Samples 0/63.
    FaxFileInfo bw = pictureInfo(6, pixelModeBlackWhite, true);
    std::vector<uint8_t> line(6);
    // 0xEA is a literal: bit 7 is the first pixel, bits 6 and 5 mark the kind of code, and the low
    // five bits are the next pixels, which gives 1, 0, 1, 0, 1, 0.
    decodeRecord(std::vector<uint8_t>{0xEA}, bw, LineOutput::samples, 0, line);
    EXPECT_EQ(line, (std::vector<uint8_t>{63, 0, 63, 0, 63, 0}));
}

TEST(Version33, empty_codes_cover_no_pixels_and_runs_stop_at_the_line_end) {
    FaxFileInfo info = pictureInfo(8, pixelModeBlackWhite, true);
    std::vector<uint8_t> line(8, 5);
    // The first four codes have a count of 0, so the three ones of 0x83 still land at the line
    // start.
    decodeRecord(std::vector<uint8_t>{0x00, 0x80, 0x40, 0xC0, 0x83}, info, LineOutput::pixelValues, 0, line);
    EXPECT_EQ(line, (std::vector<uint8_t>{1, 1, 1, 5, 5, 5, 5, 5}));
    // 0xC1 stands for 64 ones, of which the line takes 8.
    decodeRecord(std::vector<uint8_t>{0xC1, 0x00}, info, LineOutput::pixelValues, 0, line);
    EXPECT_EQ(line, std::vector<uint8_t>(8, 1));
    // A literal group that passes the line end is cut there.
    std::vector<uint8_t> narrow(4, 5);
    decodeRecord(std::vector<uint8_t>{0xFF}, pictureInfo(4, pixelModeBlackWhite, true),
                 LineOutput::pixelValues, 0, narrow);
    EXPECT_EQ(narrow, std::vector<uint8_t>(4, 1));
}

TEST(DecodeFaxLine, reads_a_whole_line_and_stops_inside_an_incomplete_one) {
    std::vector<uint8_t> bytes = faxHeaderBytes(6, 0x05);
    for (int line = 0; line < 2; ++line)
        for (uint8_t plane : {0x86, 0x06, 0x86, 0x86}) appendRecord(bytes, {plane});
    appendRecord(bytes, {0x86});  // first plane of a third line, nothing more
    appendEndMarker(bytes);
    std::string path = temporaryPath("lines.fax");
    writeBytes(path, bytes);
    FaxFileInfo info;
    FaxFile file;
    ASSERT_EQ(openFaxFile(path, info, file), 0);
    // Nine records at four planes a line make two whole lines; the ninth record does not count as
    // a line.
    EXPECT_EQ(info.lineCount, 2);
    std::vector<uint8_t> line(6), buffer(kMaxRecordLength);
    EXPECT_TRUE(decodeFaxLine(file, info, line, buffer));
    EXPECT_TRUE(decodeFaxLine(file, info, line, buffer));
    // Both calls decode into the same line without clearing it in between, which works because the
    // top plane overwrites the old values.
    EXPECT_EQ(line, std::vector<uint8_t>(6, 11));
    EXPECT_FALSE(decodeFaxLine(file, info, line, buffer));
}

TEST(DecodeFaxLine, leftover_record_bytes_are_skipped_and_long_records_refused) {
    std::vector<uint8_t> bytes = faxHeaderBytes(2, 0x00);
    appendRecord(bytes, {0x01, 0x21, 0x01, 0x43, 0x99, 0x99});  // line full after one byte
    appendRecord(bytes, {0x01, 0x65});
    appendRecord(bytes, std::vector<uint8_t>(100, 0x01));
    appendEndMarker(bytes);
    std::string path = temporaryPath("leftover.fax");
    writeBytes(path, bytes);
    FaxFileInfo info;
    FaxFile file;
    ASSERT_EQ(openFaxFile(path, info, file), 0);
    std::vector<uint8_t> line(2), buffer(64);
    ASSERT_TRUE(decodeFaxLine(file, info, line, buffer));
    EXPECT_EQ(line, (std::vector<uint8_t>{1, 2}));
    // This succeeds only if the first call moved past all six bytes of its record, since the next
    // length field begins behind them.
    ASSERT_TRUE(decodeFaxLine(file, info, line, buffer));
    EXPECT_EQ(line, (std::vector<uint8_t>{5, 6}));
    EXPECT_FALSE(decodeFaxLine(file, info, line, buffer));  // 100 bytes do not fit 64
}

// A fax picture file of the given bytes, opened at its first record.
FaxFile openedFaxFile(const std::vector<uint8_t>& bytes, const std::string& name) {
    const std::string path = temporaryPath(name);
    writeBytes(path, bytes);
    FaxFileInfo info;
    FaxFile file;
    EXPECT_EQ(openFaxFile(path, info, file), 0);
    return file;
}

TEST(ReadLineRecord, tells_a_record_cut_short_by_the_file_end) {
    std::vector<uint8_t> bytes = faxHeaderBytes(8, 0x05);
    bytes.insert(bytes.end(), {10, 0, 0x86, 0x02});  // states 10 bytes, 2 exist
    FaxFile file = openedFaxFile(bytes, "cut.fax");
    std::vector<uint8_t> buffer(kMaxRecordLength);
    RecordRead got = readLineRecord(file, buffer);
    EXPECT_EQ(got.status, RecordStatus::record);
    EXPECT_EQ(got.size, 2u);
    EXPECT_EQ(got.stated, 10u);
    // The file ends there, without the end marker.
    EXPECT_EQ(readLineRecord(file, buffer).status, RecordStatus::fileEnd);
}

TEST(ReadLineRecord, tells_the_end_marker_from_the_end_of_the_file) {
    std::vector<uint8_t> bytes = faxHeaderBytes(8, 0x05);
    appendRecord(bytes, {0x86});
    appendEndMarker(bytes);
    FaxFile file = openedFaxFile(bytes, "ended.fax");
    std::vector<uint8_t> buffer(kMaxRecordLength);
    EXPECT_EQ(readLineRecord(file, buffer).status, RecordStatus::record);
    EXPECT_EQ(readLineRecord(file, buffer).status, RecordStatus::end);
}

TEST(SampleOf, maps_each_pixel_mode) {
    // The factor 4 takes the top grey 15 to 60, not 63. Values of 64 greys pass unchanged, and a
    // black/white 1 becomes 63.
    EXPECT_EQ(sampleOf(11, pixelMode16Greys), 44);
    EXPECT_EQ(sampleOf(15, pixelMode16Greys), 60);
    EXPECT_EQ(sampleOf(37, pixelMode64Greys), 37);
    EXPECT_EQ(sampleOf(1, pixelModeBlackWhite), 63);
    EXPECT_EQ(sampleOf(0, pixelModeBlackWhite), 0);
}

}  // namespace
