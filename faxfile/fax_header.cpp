// The fax picture file header: reading, checking and counting (openFaxFile)
// and writing (createFaxFile).
#include "fax_header.h"

#include <fcntl.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace {
constexpr std::array<uint8_t, 11> kMagic = {'P', 'I', 'X', 'M', 'O', 'R', 'E', '-', 'F', 'A', 'X'};
constexpr uint8_t kEndOfText = 0x1A;
constexpr size_t kHeaderSize = 10;

uint16_t wordAt(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

void putWord(uint8_t* bytes, uint16_t value) {
    bytes[0] = static_cast<uint8_t>(value & 0xFF);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

FaxHeader parseHeader(const std::array<uint8_t, kHeaderSize>& bytes) {
    FaxHeader header;
    header.pixelsPerLine = wordAt(&bytes[0]);
    header.modul = wordAt(&bytes[2]);
    header.thirdWord = wordAt(&bytes[4]);
    header.codingFlags = bytes[6];
    header.scanDirections = bytes[7];
    header.orientation = bytes[8];
    header.blackWhite = bytes[9];
    return header;
}

// Counts the line records by reading their lengths and seeking past their
// bodies. Returns the record count, or kFaxCannotPosition.
int64_t countRecords(FaxFile& file) {
    int64_t records = 0;
    for (;;) {
        std::array<uint8_t, 2> length;
        if (file.read(length) < length.size()) return records;
        auto stated = static_cast<int16_t>(wordAt(length.data()));
        if (stated <= 0) return records;
        if (!file.skip(stated)) return kFaxCannotPosition;
        ++records;
    }
}
}  // namespace

FaxFileInfo describeFaxHeader(const FaxHeader& header) {
    FaxFileInfo info;
    info.pixelsPerLine = header.pixelsPerLine;
    info.modul = header.modul;
    if (header.blackWhite & 0x01) info.pixelMode = pixelModeBlackWhite;
    else if (header.codingFlags & 0x02) info.pixelMode = pixelMode64Greys;
    else info.pixelMode = pixelMode16Greys;
    info.version33 = (header.codingFlags & 0x04) != 0;
    info.rightToLeft = (header.scanDirections & 0x01) != 0;
    info.bottomToTop = (header.scanDirections & 0x02) != 0;
    info.horizontal = (header.orientation & 0x01) != 0;
    return info;
}

namespace {
// Checks the magic, the comment and the header of opened and counts its
// lines (or takes knownLines, when not negative), leaving it at the first
// line record.
int readFaxHeader(FaxFile& opened, int64_t knownLines, FaxFileInfo& info) {
    std::array<uint8_t, kMagic.size()> magic;
    if (opened.read(magic) < magic.size() || magic != kMagic) return kFaxNotValid;
    for (;;) {
        uint8_t byte;
        if (opened.read({&byte, 1}) < 1) return kFaxNotValid;
        if (byte == kEndOfText) break;
    }
    std::array<uint8_t, kHeaderSize> headerBytes;
    if (opened.read(headerBytes) < headerBytes.size()) return kFaxNotValid;

    FaxFileInfo found = describeFaxHeader(parseHeader(headerBytes));
    found.dataOffset = opened.position();

    int64_t lines = knownLines;
    if (lines < 0) {
        int64_t records = countRecords(opened);
        if (records < 0) return static_cast<int>(records);
        lines = found.version33 ? records / (found.pixelMode + 1) : records;
        if (!opened.seek(found.dataOffset)) return kFaxCannotPosition;
    }
    // The programs count lines in signed 16 bits; a longer picture is not one
    // of theirs.
    if (lines > static_cast<int64_t>(kMaxFaxLines)) return kFaxNotValid;
    found.lineCount = static_cast<uint16_t>(lines);
    info = found;
    return 0;
}

int openFaxFileOf(const std::string& name, int64_t knownLines, FaxFileInfo& info, FaxFile& file) {
    file.close();
    // Read access is all any program needs: none of them writes through
    // this handle, so a write-protected picture opens as well.
    int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return kFaxCannotOpen;
    // In file's own buffer, which stays from its earlier use.
    file.reopen(descriptor);
    int result = readFaxHeader(file, knownLines, info);
    if (result != 0) file.close();
    return result;
}
}  // namespace

int openFaxFile(const std::string& name, FaxFileInfo& info, FaxFile& file) {
    return openFaxFileOf(name, -1, info, file);
}

int reopenWrittenFaxFile(const std::string& name, uint32_t lines, FaxFileInfo& info, FaxFile& file) {
    return openFaxFileOf(name, lines, info, file);
}

int createFaxFile(const std::string& name, uint16_t pixelsPerLine, uint16_t modul,
                  int plannedLines, bool grey64, FaxFile& file) {
    file.close();
    // The comment line: magic, the format, the planned line count, the maker.
    char comment[96];
    int length = std::snprintf(comment, sizeof comment,
                               "PIXMORE-FAX KORAM-Format 1993 Zei:%4d konvertiert mit KAVREL V1.3\r\n",
                               plannedLines);
    if (length < 0 || static_cast<size_t>(length) >= sizeof comment) return kFaxCannotOpen;

    // Written over from its start and not shortened: whatever lies behind
    // the new end marker is never read.
    int descriptor = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0) return kFaxCannotOpen;
    file.reopen(descriptor);

    std::array<uint8_t, 1 + kHeaderSize> tail;
    tail[0] = kEndOfText;
    putWord(&tail[1], pixelsPerLine);
    putWord(&tail[3], modul);
    putWord(&tail[5], 120);
    tail[7] = grey64 ? 7 : 5;  // version 3.3, bit 0 set, 64 or 16 greys
    tail[8] = 0;               // left to right, top to bottom
    tail[9] = 1;               // "hor"
    tail[10] = 0;              // grey picture
    if (!file.write({reinterpret_cast<const uint8_t*>(comment), static_cast<size_t>(length)}) ||
        !file.write(tail) || !file.flush()) {
        file.close();
        return kFaxCannotOpen;
    }
    return 0;
}
