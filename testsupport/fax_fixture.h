// Small fax picture files for the tests: any header flags, the records of
// pixel lines in either coding, or hand-made records; and the bytes of
// hand-made files for the reader's tests.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "fax_header.h"

struct FaxFixture {
    uint16_t pixelsPerLine = 0;
    uint16_t modul = 576;
    PixelMode pixelMode = pixelMode16Greys;
    bool version33 = true;
    bool rightToLeft = false;
    bool bottomToTop = false;
    bool horizontal = false;
    std::vector<std::vector<uint8_t>> records;  // code bytes of each line record
};

// Appends the records of one line of pixel values: version 3.3 one plane
// record per bit from the most significant down, version 2.5 one record of
// literals (8 pixels per byte for black/white, two nibbles for greys).
void appendLine(FaxFixture& fixture, std::span<const uint8_t> pixels);

// Writes the header, the records and the end marker.
void writeFaxFile(const std::string& path, const FaxFixture& fixture);

// Rows of pseudo-random pixel values below limit (a fixed sequence per seed).
std::vector<std::vector<uint8_t>> randomRows(int width, int height, int limit, unsigned seed);

// A version 3.3 picture written by the file layer's own writer
// (createFaxFile, modul 288): pixel values level(line, x), one plane
// record per bit from the most significant down. False when a write fails.
bool writeVersion33Picture(const std::string& path, uint16_t pixelsPerLine, int lines, bool grey64,
                           const std::function<uint8_t(int line, int x)>& level);

// Magic, comment, 0x1A and a FaxHeader with the given flag bytes (modul 7, 120 lines per minute).
std::vector<uint8_t> faxHeaderBytes(uint16_t pixelsPerLine, uint8_t coding, uint8_t directions = 0,
                                    uint8_t orientation = 0, uint8_t blackWhite = 0,
                                    const std::string& comment = "");
// A line record: its length as a little-endian word, then its codes.
void appendRecord(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& codes);
// The end marker, eight 0xFF bytes.
void appendEndMarker(std::vector<uint8_t>& bytes);
