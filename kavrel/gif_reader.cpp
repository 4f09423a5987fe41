// Reading a GIF87a file up to its image data.
//
// Only GIF87a is accepted, one image of 16 to 1600 pixels each way, with at
// most one extension block before it. The file is read through FaxFile's
// buffer, so the many one-byte fields cost no system call each.
#include "gif_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>

#include "pixel_conversion.h"

namespace {
constexpr std::array<uint8_t, 6> kSignature = {'G', 'I', 'F', '8', '7', 'a'};
constexpr uint8_t kExtensionIntroducer = 0x21;  // "!"
constexpr uint8_t kImageSeparator = 0x2C;       // ","
constexpr uint16_t kMinimumSize = 16;
constexpr uint16_t kMaximumSize = 1600;

bool readExactly(FaxFile& file, std::span<uint8_t> out) { return file.read(out) == out.size(); }

bool readByte(FaxFile& file, uint8_t& byte) { return readExactly(file, {&byte, 1}); }

bool readWord(FaxFile& file, uint16_t& word) {
    std::array<uint8_t, 2> bytes;
    if (!readExactly(file, bytes)) return false;
    word = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    return true;
}

// The name to open: inputBase + ".gif", or the same name with ".GIF" when
// only that one exists, as pictures from other systems are often named.
std::string gifName(const ConversionState& state) {
    std::string name = state.inputBase + ".gif";
    if (::access(name.c_str(), F_OK) != 0) {
        std::string upper = state.inputBase + ".GIF";
        if (::access(upper.c_str(), F_OK) == 0) return upper;
    }
    return name;
}

// The input is only read, so a write-protected picture converts as well.
int openGif(const std::string& name, FaxFile& file) {
    int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return -1;
    file = FaxFile(descriptor);
    std::array<uint8_t, kSignature.size()> signature;
    if (!readExactly(file, signature) || signature != kSignature) return -2;
    return 0;
}

int readColourMap(ConversionState& state) {
    const int entries = 1 << state.colourBits;
    for (int index = 0; index < entries; ++index) {
        std::array<uint8_t, 3> rgb;
        if (!readExactly(state.gifFile, rgb)) return -1;
        fillColourEntry(state, index, rgb[0], rgb[1], rgb[2]);
    }
    return 0;
}

// Skips the label and the data sub-blocks up to the block terminator.
int skipExtension(FaxFile& file) {
    uint8_t label, count;
    if (!readByte(file, label)) return -1;
    for (;;) {
        if (!readByte(file, count)) return -1;
        if (count == 0) return 0;
        std::array<uint8_t, 255> skipped;
        if (!readExactly(file, std::span(skipped).first(count))) return -1;
    }
}

int readGifHeader(ConversionState& state) {
    FaxFile& file = state.gifFile;
    uint16_t screenWidth, screenHeight;
    uint8_t flags, background, aspect;
    if (!readWord(file, screenWidth) || !readWord(file, screenHeight) || !readByte(file, flags) ||
        !readByte(file, background) || !readByte(file, aspect))
        return -1;
    if (aspect != 0) return kHeaderRefused;
    state.colourBits = (flags & 7) + 1;
    if ((flags & 0x80) && readColourMap(state) != 0) return -1;

    uint8_t separator;
    if (!readByte(file, separator)) return -1;
    if (separator == kExtensionIntroducer) {
        if (skipExtension(file) != 0 || !readByte(file, separator)) return -1;
    }
    if (separator != kImageSeparator) return kHeaderRefused;

    uint16_t left, top, width, height;
    uint8_t imageFlags, codeSize;
    if (!readWord(file, left) || !readWord(file, top) || !readWord(file, width) || !readWord(file, height) ||
        !readByte(file, imageFlags))
        return -1;
    if (width < kMinimumSize || width > kMaximumSize || height < kMinimumSize || height > kMaximumSize)
        return kHeaderRefused;
    state.width = width;
    state.height = height;
    state.passState = (imageFlags & 0x40) ? 1 : 0;
    if (imageFlags & 0x80) {
        // A local map overwrites the entries it reaches; the rest keep the
        // global values.
        state.colourBits = (imageFlags & 7) + 1;
        if (readColourMap(state) != 0) return -1;
    }
    if (!readByte(file, codeSize)) return -1;
    const int lzwCodeSize = codeSize & 0x0F;
    if (lzwCodeSize < 1 || lzwCodeSize > 8) return kHeaderRefused;
    state.initialCodeWidth = lzwCodeSize + 1;
    return 0;
}

void printReport(ConversionState& state) {
    std::FILE* out = state.messages;
    std::fprintf(out, "\ngif parameters :\r\n");
    std::fprintf(out, "%d * %d pixels, %d colors\r\n", state.width, state.height, 1 << state.colourBits);
    std::fprintf(out, "pass = %d\r\n", state.passState);
    std::fprintf(out, "init.codesize = %d\r\n", state.initialCodeWidth);
    if (state.sixtyFourGreys) std::fprintf(out, "creating 6-bit-image\r\n");
    if (state.splitColours) std::fprintf(out, "splitting in fundamental colors\r\n");
    if (state.plannedLineCount != state.height)
        std::fprintf(out, "Fax-image will have %d lines\r\n", state.plannedLineCount);
    if (state.listColourMap) {
        std::fprintf(out, "Color-map-entries follow\r\nCol# Rval Gval Bval\r\n");
        const ColourTables& tables = state.colourTables;
        for (int index = 0; index < (1 << state.colourBits); ++index)
            std::fprintf(out, " %3d  %2d   %2d   %2d\r\n", index, tables.red[index], tables.green[index],
                         tables.blue[index]);
    }
    std::fprintf(out, "\n");
}
}  // namespace

int readGifParameters(ConversionState& state) {
    const std::string name = gifName(state);
    std::fprintf(state.messages, "opening %s for input\n", name.c_str());
    if (openGif(name, state.gifFile) < 0) return -1;
    if (int header = readGifHeader(state); header != 0) return header;
    if (setUpBuffers(state) != 0) return kNoBuffers;
    computeLineScale(state);
    printReport(state);
    return 0;
}
