/*
 * Builds fax pictures for the tests in three ways. appendLine collects code bytes in a fixture,
 * and writeFaxFile later puts them on disk between header and end marker. writeVersion33Picture
 * encodes and writes plane by plane with no fixture in between. faxHeaderBytes, appendRecord and
 * appendEndMarker build a file in memory; the caller has to call them in that order, since each
 * one only adds to the end.
 */
#include "fax_fixture.h"

#include <fcntl.h>

#include <random>

#include <gtest/gtest.h>

#include "fax_file.h"
#include "line_record.h"
#include "plane_encoder.h"

namespace {

void putWord(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Packs the pixels with the first one in the lowest bits, so grey pixels 1 and 2 become 0x21, then
// cuts the bytes into runs, each led by its count. 300 packed bytes become runs of 127, 127 and
// 46, 303 code bytes in all.
std::vector<uint8_t> literalRecord(const FaxFixture& fixture, std::span<const uint8_t> pixels) {
    std::vector<uint8_t> values;
    const bool blackWhite = fixture.pixelMode == pixelModeBlackWhite;
    const size_t perByte = blackWhite ? 8 : 2;
    for (size_t x = 0; x < pixels.size(); x += perByte) {
        uint8_t byte = 0;
        // When the line does not fill its last byte, the unused high bits stay zero.
        for (size_t i = 0; i < perByte && x + i < pixels.size(); ++i) {
            byte |= static_cast<uint8_t>(blackWhite ? (pixels[x + i] & 1) << i
                                                    : (pixels[x + i] & 0x0F) << (4 * i));
        }
        values.push_back(byte);
    }
    std::vector<uint8_t> codes;
    for (size_t at = 0; at < values.size(); at += 127) {
        size_t count = std::min<size_t>(127, values.size() - at);
        codes.push_back(static_cast<uint8_t>(count));
        codes.insert(codes.end(), values.begin() + at, values.begin() + at + count);
    }
    return codes;
}

}  // namespace

void appendLine(FaxFixture& fixture, std::span<const uint8_t> pixels) {
    if (!fixture.version33) {
        fixture.records.push_back(literalRecord(fixture, pixels));
        return;
    }
    // The enumerator's value serves as the number of the top plane, so the values of PixelMode
    // decide how many records a line gets.
    for (int plane = fixture.pixelMode; plane >= 0; --plane) {
        // The buffer starts at the encoder's largest possible size and is then cut to the length
        // it reports.
        std::vector<uint8_t> codes(maxEncodedPlaneSize(pixels.size()));
        codes.resize(encodePlane(pixels, plane, codes));
        fixture.records.push_back(codes);
    }
}

void writeFaxFile(const std::string& path, const FaxFixture& fixture) {
    std::string text = "PIXMORE-FAX test picture\r\n\x1A";
    std::vector<uint8_t> header(text.begin(), text.end());
    putWord(header, fixture.pixelsPerLine);
    putWord(header, fixture.modul);
    putWord(header, 120);
    const bool blackWhite = fixture.pixelMode == pixelModeBlackWhite;
    // Bit 0 is set in both versions; 64 greys in version 3.3 gives 1 + 2 + 4 = 7.
    header.push_back(static_cast<uint8_t>(1 | (fixture.pixelMode == pixelMode64Greys ? 2 : 0) |
                                          (fixture.version33 ? 4 : 0)));
    header.push_back(static_cast<uint8_t>((fixture.rightToLeft ? 1 : 0) |
                                          (fixture.bottomToTop ? 2 : 0)));
    header.push_back(fixture.horizontal ? 1 : 0);
    header.push_back(blackWhite ? 1 : 0);

    FaxFile file(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    // A failed ASSERT returns from this function only; the calling test goes on unless it checks
    // for a fatal failure itself.
    ASSERT_TRUE(file.isOpen()) << path;
    ASSERT_TRUE(file.write(header));
    for (const auto& record : fixture.records) ASSERT_TRUE(writeLineRecord(file, record));
    ASSERT_TRUE(writeEndMarker(file));
    ASSERT_TRUE(file.close());
}

// limit must be 1 to 256 for the values to fit a byte. The standard fixes the generator's sequence
// but not the distribution's, so another standard library may give other rows for the same seed.
std::vector<std::vector<uint8_t>> randomRows(int width, int height, int limit, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> value(0, limit - 1);
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(height),
                                           std::vector<uint8_t>(static_cast<size_t>(width)));
    for (auto& row : rows)
        for (auto& pixel : row) pixel = static_cast<uint8_t>(value(generator));
    return rows;
}

bool writeVersion33Picture(const std::string& path, uint16_t pixelsPerLine, int lines, bool grey64,
                           const std::function<uint8_t(int line, int x)>& level) {
    FaxFile fax;
    if (createFaxFile(path, pixelsPerLine, 288, lines, grey64, fax) != 0) return false;
    std::vector<uint8_t> row(pixelsPerLine), codes(maxEncodedPlaneSize(pixelsPerLine));
    // Six planes carry levels 0 to 63, four carry 0 to 15; no plane is written for higher bits of
    // level().
    const int planes = grey64 ? 6 : 4;
    for (int line = 0; line < lines; ++line) {
        for (int x = 0; x < pixelsPerLine; ++x) row[static_cast<size_t>(x)] = level(line, x);
        for (int plane = planes - 1; plane >= 0; --plane) {
            // codes is reused for each plane and keeps its full size, so only the first size bytes
            // belong to this record.
            const size_t size = encodePlane(row, plane, codes);
            if (!writeLineRecord(fax, std::span<const uint8_t>(codes.data(), size))) return false;
        }
    }
    // The marker has to go out before the close, and a failing close also counts as a failed
    // write.
    return writeEndMarker(fax) && fax.close();
}

std::vector<uint8_t> faxHeaderBytes(uint16_t pixelsPerLine, uint8_t coding, uint8_t directions, uint8_t orientation,
                                    uint8_t blackWhite, const std::string& comment) {
    std::string text = "PIXMORE-FAX" + comment + "\x1A";
    std::vector<uint8_t> bytes(text.begin(), text.end());
    // Words are stored low byte first: 1728 pixels, 0x06C0, become C0 06.
    std::vector<uint8_t> header = {static_cast<uint8_t>(pixelsPerLine & 0xFF),
                                   static_cast<uint8_t>(pixelsPerLine >> 8), 7, 0, 120, 0, coding,
                                   directions, orientation, blackWhite};
    bytes.insert(bytes.end(), header.begin(), header.end());
    return bytes;
}

// The length field has 16 bits, so codes may hold at most 65535 bytes. Empty codes add just the
// two zero length bytes.
void appendRecord(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& codes) {
    bytes.push_back(static_cast<uint8_t>(codes.size() & 0xFF));
    bytes.push_back(static_cast<uint8_t>(codes.size() >> 8));
    bytes.insert(bytes.end(), codes.begin(), codes.end());
}

void appendEndMarker(std::vector<uint8_t>& bytes) { bytes.insert(bytes.end(), 8, 0xFF); }
