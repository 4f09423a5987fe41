/*
 * Checks opening, reopening and creating fax files by building small files byte by byte in a
 * temporary folder and comparing the header fields, line count, file position and open state that
 * come back. The opening tests put records behind a handmade header, mostly with one-byte codes,
 * as the count of records and not their picture matters there. The creating tests go the other
 * way: they write through a FaxFile, close it, look at the raw bytes and open the result again, so
 * writer and reader are held to the same layout.
 */
#include <array>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fax_header.h"
#include "fax_fixture.h"
#include "file_bytes.h"
#include "temporary_folder.h"
#include "line_codec.h"
#include "line_record.h"
#include "plane_encoder.h"

namespace {

// Each call writes to the same path, so a test that opens several files in turn replaces the one
// before; the result is openFaxFile's own.
int openBytes(const std::vector<uint8_t>& bytes, FaxFileInfo& info, FaxFile& file) {
    std::string path = temporaryPath("header.fax");
    writeBytes(path, bytes);
    return openFaxFile(path, info, file);
}

// Takes the bytes by value, so the caller's header stays as it was. A record here is three bytes,
// a two-byte length and the code 0x06, a run of six 0 pixels; that fills no 640-pixel line, yet
// the record counts.
std::vector<uint8_t> withRecords(std::vector<uint8_t> bytes, int records) {
    for (int k = 0; k < records; ++k) appendRecord(bytes, {0x06});
    appendEndMarker(bytes);
    return bytes;
}

TEST(OpenFaxFile, header_without_records_is_valid_and_empty) {
    FaxFileInfo info;
    FaxFile file;
    ASSERT_EQ(openBytes(faxHeaderBytes(640, 0x05), info, file), 0);
    EXPECT_EQ(info.lineCount, 0);
    // 11 bytes of magic, no comment text, the 0x1A that ends the text and 10 header bytes make 22,
    // where the first record would begin.
    EXPECT_EQ(info.dataOffset, 22);
    EXPECT_EQ(file.position(), 22);
}

TEST(OpenFaxFile, refuses_what_is_not_a_fax_picture_file) {
    std::vector<uint8_t> wrongCase = faxHeaderBytes(640, 0x05);
    wrongCase[0] = 'p';
    // Ten bytes, one fewer than the magic has.
    std::vector<uint8_t> shortMagic = {'P', 'I', 'X', 'M', 'O', 'R', 'E', '-', 'F', 'A'};
    std::string noEnd = "PIXMORE-FAX comment without its end";
    std::vector<uint8_t> noEndOfText(noEnd.begin(), noEnd.end());
    std::vector<uint8_t> shortHeader = faxHeaderBytes(640, 0x05);
    // The text and its end mark are whole here, but one of the ten header bytes behind them is
    // gone.
    shortHeader.pop_back();
    for (const auto& bytes : {wrongCase, shortMagic, noEndOfText, shortHeader}) {
        FaxFileInfo info;
        FaxFile file;
        EXPECT_EQ(openBytes(bytes, info, file), kFaxNotValid);
        EXPECT_FALSE(file.isOpen());
    }
}

TEST(OpenFaxFile, missing_file_cannot_be_opened_and_a_write_protected_one_can) {
    FaxFileInfo info;
    FaxFile file;
    EXPECT_EQ(openFaxFile(temporaryPath("does-not-exist.fax"), info, file), kFaxCannotOpen);
    std::string path = temporaryPath("protected.fax");
    writeBytes(path, faxHeaderBytes(640, 0x05));
    // Without write permission the open succeeds for an ordinary user only if it asks for reading
    // alone.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(openFaxFile(path, info, file), 0);
    chmod(path.c_str(), 0644);
}

TEST(OpenFaxFile, counts_lines_by_version_and_mode) {
    struct Case {
        uint8_t coding, blackWhite;
        int records;
        uint16_t lines;
        PixelMode mode;
    };
    // In the coding byte 0x04 stands for version 3.3 and 0x02 for 64 greys. Lines are whole groups
    // of planes: 13 records at 6 planes give 2 lines with 1 record over, and 9 records at 4 planes
    // also give 2 with 1 over.
    const Case cases[] = {
        {0x07, 0, 13, 2, pixelMode64Greys},     // 3.3, 6 planes per line
        {0x05, 1, 13, 13, pixelModeBlackWhite},  // 3.3 black/white, one plane
        {0x03, 0, 13, 13, pixelMode64Greys},     // 2.5: one record per line whatever the grey bits
        {0x06, 1, 4, 4, pixelModeBlackWhite},    // black/white wins over the 64-grey bit
        {0x05, 0, 9, 2, pixelMode16Greys},       // incomplete last line not counted
    };
    for (const Case& c : cases) {
        FaxFileInfo info;
        FaxFile file;
        ASSERT_EQ(openBytes(withRecords(faxHeaderBytes(32, c.coding, 0, 0, c.blackWhite, "x"), c.records),
                            info, file),
                  0);
        EXPECT_EQ(info.lineCount, c.lines) << int(c.coding);
        EXPECT_EQ(info.pixelMode, c.mode) << int(c.coding);
        // One more than the 22 of a header without text, for the one-letter comment "x".
        EXPECT_EQ(info.dataOffset, 23);
    }
}

TEST(OpenFaxFile, records_end_at_a_length_of_zero_or_below_or_at_the_file_end) {
    // As signed 16-bit numbers 0x8000 is -32768 and 0xFFFF is -1, so both are below zero, although
    // as unsigned numbers they would be very long records.
    for (uint16_t length : {0x0000, 0x8000, 0xFFFF}) {
        std::vector<uint8_t> bytes = faxHeaderBytes(32, 0x01);
        bytes.push_back(length & 0xFF);
        bytes.push_back(length >> 8);
        // A well-formed record behind the ending length, which must not be counted.
        appendRecord(bytes, {0x06});
        FaxFileInfo info;
        FaxFile file;
        ASSERT_EQ(openBytes(bytes, info, file), 0);
        EXPECT_EQ(info.lineCount, 0) << length;
    }
    // No end marker, and a last record reaching past the end: still counted.
    std::vector<uint8_t> bytes = faxHeaderBytes(32, 0x01);
    appendRecord(bytes, {0x06});
    // The length, low byte first, promises 50 bytes, but a single one follows before the file
    // ends.
    bytes.push_back(50);
    bytes.push_back(0);
    bytes.push_back(0x06);
    FaxFileInfo info;
    FaxFile file;
    ASSERT_EQ(openBytes(bytes, info, file), 0);
    EXPECT_EQ(info.lineCount, 2);
}

TEST(OpenFaxFile, every_field_comes_from_the_file_just_read) {
    FaxFileInfo info;
    FaxFile file;
    ASSERT_EQ(openBytes(withRecords(faxHeaderBytes(1234, 0x05, 0x03, 0x01), 4), info, file), 0);
    EXPECT_EQ(info.pixelsPerLine, 1234);
    EXPECT_EQ(info.modul, 7);
    EXPECT_TRUE(info.version33 && info.rightToLeft && info.bottomToTop && info.horizontal);
    // The same info and file are used again without a reset, so a flag left over from the first
    // open would show here as true.
    ASSERT_EQ(openBytes(withRecords(faxHeaderBytes(100, 0x00, 0x00, 0x00), 4), info, file), 0);
    EXPECT_FALSE(info.version33 || info.rightToLeft || info.bottomToTop || info.horizontal);
}

TEST(OpenFaxFile, refuses_more_lines_than_the_programs_can_count) {
    std::vector<uint8_t> bytes = faxHeaderBytes(6, 0x01);
    // Room for three bytes per record, so that appending does not move the vector again and again.
    bytes.reserve(bytes.size() + 3 * 32769);
    // Coding 0x01 means one record per line, so the records are the lines: 32767, the largest
    // signed 16-bit number, is accepted and the one added below makes 32768.
    for (int k = 0; k < 32767; ++k) appendRecord(bytes, {0x06});
    std::vector<uint8_t> exactly = bytes;
    appendEndMarker(exactly);
    FaxFileInfo info;
    FaxFile file;
    ASSERT_EQ(openBytes(exactly, info, file), 0);
    EXPECT_EQ(info.lineCount, 32767);
    appendRecord(bytes, {0x06});
    EXPECT_EQ(openBytes(bytes, info, file), kFaxNotValid);
}

TEST(ReopenWrittenFaxFile, takes_the_lines_given_and_checks_the_rest_as_openFaxFile_does) {
    // Eight records at four planes per line are two lines, the number given to
    // reopenWrittenFaxFile below, so both ways of opening must agree.
    const std::vector<uint8_t> bytes = withRecords(faxHeaderBytes(640, 0x05), 8);
    const std::string path = temporaryPath("written.fax");
    writeBytes(path, bytes);
    FaxFileInfo counted, given;
    FaxFile countedFile, givenFile;
    ASSERT_EQ(openFaxFile(path, counted, countedFile), 0);
    ASSERT_EQ(reopenWrittenFaxFile(path, 2, given, givenFile), 0);
    EXPECT_EQ(given.lineCount, 2);
    EXPECT_EQ(given.dataOffset, counted.dataOffset);
    EXPECT_EQ(givenFile.position(), countedFile.position());
    std::array<uint8_t, 8> buffer;
    // Eight records and then the end marker: the ninth read checks that both files also meet the
    // end in the same way.
    for (int k = 0; k < 9; ++k) {
        const RecordRead a = readLineRecord(countedFile, buffer), b = readLineRecord(givenFile, buffer);
        EXPECT_EQ(a.status, b.status);
        EXPECT_EQ(a.size, b.size);
    }
    // givenFile is still open from the successful call above, so the check after this one also
    // shows that a refusal leaves no earlier file open in it.
    EXPECT_EQ(reopenWrittenFaxFile(path, kMaxFaxLines + 1, given, givenFile), kFaxNotValid);
    EXPECT_FALSE(givenFile.isOpen());
    EXPECT_EQ(reopenWrittenFaxFile(temporaryPath("does-not-exist.fax"), 2, given, givenFile), kFaxCannotOpen);
    std::vector<uint8_t> notFax = bytes;
    notFax[0] = 'p';
    writeBytes(path, notFax);
    EXPECT_EQ(reopenWrittenFaxFile(path, 2, given, givenFile), kFaxNotValid);
    EXPECT_FALSE(givenFile.isOpen());
}

TEST(CreateFaxFile, writes_the_comment_line_and_a_version_33_header) {
    for (bool grey64 : {false, true}) {
        std::string path = temporaryPath("created.fax");
        FaxFile file;
        ASSERT_EQ(createFaxFile(path, 800, 288, 42, grey64, file), 0);
        std::vector<uint8_t> row(800);
        // Levels 0 to 63 use all six planes, so in the 64-grey file a lost or swapped plane
        // changes the decoded row.
        for (size_t x = 0; x < row.size(); ++x) row[x] = static_cast<uint8_t>(x % 64);
        std::vector<uint8_t> codes(maxEncodedPlaneSize(row.size()));
        const int planes = grey64 ? 6 : 4;
        // The planes of a line are written from the highest down, 5 to 0 or 3 to 0, and the
        // decoding below gives the levels back from that order. codes is reused, as each record is
        // written before the next plane is encoded.
        for (int line = 0; line < 3; ++line)
            for (int plane = planes - 1; plane >= 0; --plane)
                ASSERT_TRUE(writeLineRecord(file, std::span(codes).first(encodePlane(row, plane, codes))));
        ASSERT_TRUE(writeEndMarker(file));
        ASSERT_TRUE(file.close());

        std::vector<uint8_t> bytes = readBytes(path);
        std::string text(bytes.begin(), bytes.begin() + 80);
        EXPECT_EQ(text.rfind("PIXMORE-FAX ", 0), 0u);
        EXPECT_NE(text.find(" Zei:  42 "), std::string::npos);
        size_t end = text.find('\x1A');
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(text.substr(end - 2, 2), "\r\n");
        // The ten bytes right behind the 0x1A. Numbers stand low byte first: 0x20, 0x03 is 0x0320
        // = 800 pixels and 0x20, 0x01 is 0x0120 = 288; the coding byte is 7 for 64 greys and 5 for
        // 16.
        const std::vector<uint8_t> header(bytes.begin() + end + 1, bytes.begin() + end + 11);
        EXPECT_EQ(header, (std::vector<uint8_t>{0x20, 0x03, 0x20, 0x01, 120, 0,
                                                static_cast<uint8_t>(grey64 ? 7 : 5), 0, 1, 0}));

        FaxFileInfo info;
        ASSERT_EQ(openFaxFile(path, info, file), 0);
        EXPECT_EQ(info.lineCount, 3);
        EXPECT_EQ(info.dataOffset, static_cast<int64_t>(end + 11));
        std::vector<uint8_t> line(800), buffer(kMaxRecordLength);
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(decodeFaxLine(file, info, line, buffer));
            // With four planes the two upper bits of a level were never written, so 37 comes back
            // as 37 & 15 = 5.
            for (size_t x = 0; x < row.size(); ++x) ASSERT_EQ(line[x], row[x] & (grey64 ? 63 : 15));
        }
        // A fourth read meets the end marker and must report failure, not a line.
        EXPECT_FALSE(decodeFaxLine(file, info, line, buffer));
    }
}

TEST(CreateFaxFile, writes_over_an_existing_file_without_shortening_it) {
    std::string path = temporaryPath("overwritten.fax");
    writeBytes(path, std::vector<uint8_t>(500, 0xAB));
    FaxFile file;
    ASSERT_EQ(createFaxFile(path, 16, 16, 1, false, file), 0);
    // The marker ends the records ahead of the old 0xAB bytes, which stay in the file because its
    // size remains 500.
    ASSERT_TRUE(writeEndMarker(file));
    ASSERT_TRUE(file.close());
    std::vector<uint8_t> bytes = readBytes(path);
    EXPECT_EQ(bytes.size(), 500u);
    FaxFileInfo info;
    ASSERT_EQ(openFaxFile(path, info, file), 0);
    EXPECT_EQ(info.lineCount, 0);
}

TEST(CreateFaxFile, uncreatable_file_gives_minus_one) {
    FaxFile file;
    EXPECT_EQ(createFaxFile("/nonexistent-dir/x.001", 16, 16, 1, false, file), kFaxCannotOpen);
}

TEST(CreateFaxFile, a_handle_whose_writes_failed_writes_the_next_file_cleanly) {
    FaxFile file;
    // On Linux /dev/full can be opened, but writes to it fail for lack of space, so the error
    // arises while writing, unlike the missing directory above.
    ASSERT_EQ(createFaxFile("/dev/full", 16, 16, 1, false, file), kFaxCannotOpen);
    EXPECT_FALSE(file.isOpen());
    const std::string path = temporaryPath("after-full.fax");
    // The same handle again: an error remembered from the failed writes would make this create,
    // the marker or the close fail.
    ASSERT_EQ(createFaxFile(path, 16, 16, 1, false, file), 0);
    ASSERT_TRUE(writeEndMarker(file));
    ASSERT_TRUE(file.close());
    FaxFileInfo info;
    EXPECT_EQ(openFaxFile(path, info, file), 0);
}

}  // namespace
