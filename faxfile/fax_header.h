// Fax picture file header: the magic "PIXMORE-FAX", the free comment closed
// by 0x1A, and the 10-byte FaxHeader. openFaxFile is the one reader all three
// programs use; createFaxFile is the writer of the GIF-to-fax converter.
#pragma once

#include <cstdint>
#include <string>

#include "fax_file.h"

// Results of the file layer; every caller passes them up unchanged.
constexpr int kFaxCannotOpen = -1;      // cannot be opened or created
constexpr int kFaxNotValid = -2;        // not a valid fax picture file
constexpr int kFaxCannotPosition = -3;  // a seek failed or landed elsewhere

// Bits per pixel minus one; a version 3.3 line has pixelMode + 1 planes.
enum PixelMode : uint8_t {
    pixelModeBlackWhite = 0,
    pixelMode16Greys = 3,
    pixelMode64Greys = 5,
};

// The 10 header bytes as they stand in the file.
struct FaxHeader {
    uint16_t pixelsPerLine = 0;
    uint16_t modul = 0;
    uint16_t thirdWord = 0;   // 120 from the converter; never interpreted
    uint8_t codingFlags = 0;  // bit 2 version 3.3, bit 1 64 greys, bit 0 set by the writer
    uint8_t scanDirections = 0;  // bit 0 right to left, bit 1 bottom to top
    uint8_t orientation = 0;     // bit 0 "hor"
    uint8_t blackWhite = 0;      // bit 0 black/white picture
};

// What the reader derives from one file; every field is set anew by each
// successful openFaxFile.
struct FaxFileInfo {
    uint16_t pixelsPerLine = 0;
    uint16_t modul = 0;
    PixelMode pixelMode = pixelMode16Greys;
    bool version33 = false;
    bool rightToLeft = false;
    bool bottomToTop = false;
    bool horizontal = false;
    uint16_t lineCount = 0;   // never above kMaxFaxLines
    int64_t dataOffset = 0;   // position of the first line record
};

// Line counters of all three programs are signed 16-bit quantities; a file
// describing more lines than that is refused as not valid.
constexpr uint32_t kMaxFaxLines = 32767;

// The number of line records that make up one picture line.
inline int recordsPerLine(const FaxFileInfo& info) {
    return info.version33 ? info.pixelMode + 1 : 1;
}

FaxFileInfo describeFaxHeader(const FaxHeader& header);

// Opens name for reading, checks it, counts its lines and leaves it
// positioned at the first line record. Returns 0 with file open and info filled, or
// kFaxCannotOpen, kFaxNotValid or kFaxCannotPosition.
int openFaxFile(const std::string& name, FaxFileInfo& info, FaxFile& file);

// openFaxFile for a file this program has just written itself with `lines`
// lines: the same checks and results, but the lines are not read to be
// counted, and the file stands at its first line record with that record
// already in its buffer.
int reopenWrittenFaxFile(const std::string& name, uint32_t lines, FaxFileInfo& info, FaxFile& file);

// Creates (or writes over from its start, without shortening) name and
// writes the comment line and a version 3.3 header. Returns 0 with file open
// and positioned for line records, or kFaxCannotOpen.
int createFaxFile(const std::string& name, uint16_t pixelsPerLine, uint16_t modul,
                  int plannedLines, bool grey64, FaxFile& file);
