// Small fax picture files for the converter's tests: any header flags, the
// records of pixel lines in either coding, or hand-made records.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// A fresh empty directory for one test, removed with all it holds afterwards.
class TestDirectory {
public:
    TestDirectory();
    ~TestDirectory();
    TestDirectory(const TestDirectory&) = delete;
    TestDirectory& operator=(const TestDirectory&) = delete;
    const std::string& path() const { return path_; }  // ends with "/"

private:
    std::string path_;
};

// Tests that write files, each into a directory of its own.
class TestWithDirectory : public ::testing::Test {
protected:
    TestDirectory directory;
    const std::string dir = directory.path();
};

std::vector<uint8_t> readFileBytes(const std::string& path);

// Rows of pseudo-random pixel values below limit (a fixed sequence per seed).
std::vector<std::vector<uint8_t>> randomRows(int width, int height, int limit, unsigned seed);
