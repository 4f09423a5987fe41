// Reading a GIF file up to its image data.
//
// GIF87a and GIF89a are accepted; the first image is read, of at least 16
// pixels each way, and every extension block before it is skipped (a
// graphic control block of a GIF89a file is read for its transparent
// colour). The file is read through BufferedFile's buffer, so the many one-byte
// fields cost no system call each.
#include "gif_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "pixel_conversion.h"

namespace {
constexpr std::array<uint8_t, 6> kSignature87 = {'G', 'I', 'F', '8', '7', 'a'};
constexpr std::array<uint8_t, 6> kSignature89 = {'G', 'I', 'F', '8', '9', 'a'};
constexpr uint8_t kExtensionIntroducer = 0x21;  // "!"
constexpr uint8_t kImageSeparator = 0x2C;       // ","
constexpr uint8_t kGraphicControlLabel = 0xF9;

bool readExactly(BufferedFile& file, std::span<uint8_t> out) { return file.read(out) == out.size(); }

bool readByte(BufferedFile& file, uint8_t& byte) { return readExactly(file, {&byte, 1}); }

bool readWord(BufferedFile& file, uint16_t& word) {
    std::array<uint8_t, 2> bytes;
    if (!readExactly(file, bytes)) return false;
    word = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    return true;
}

// The input is only read, so a write-protected picture converts as well.
// A file already open (the driver's, that told the format) is read from
// where it stands, its start.
int openGif(ConversionState& state) {
    if (!state.pictureFile.isOpen()) {
        int descriptor = ::open(state.inputName.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            state.refusal = "cannot be opened: " + state.inputName + " (" + std::strerror(errno) + ")";
            return -1;
        }
        state.pictureFile = BufferedFile(descriptor);
    }
    std::array<uint8_t, kSignature87.size()> signature;
    if (!readExactly(state.pictureFile, signature)) return -2;
    if (signature == kSignature89) state.gif89 = true;
    else if (signature != kSignature87) return -2;
    return 0;
}

int damaged(ConversionState& state, const char* where) {
    state.refusal = "damaged file: " + state.inputName + " ends " + where;
    return -1;
}

int refused(ConversionState& state, const std::string& why) {
    state.refusal = why;
    return kHeaderRefused;
}

int readColourMap(ConversionState& state) {
    const int entries = 1 << state.colourBits;
    for (int index = 0; index < entries; ++index) {
        std::array<uint8_t, 3> rgb;
        if (!readExactly(state.pictureFile, rgb)) return -1;
        state.palette[index] = rgb;
        fillColourEntry(state, index, rgb[0], rgb[1], rgb[2]);
    }
    return 0;
}

// Skips the label and the data sub-blocks up to the block terminator. A
// graphic control block tells its transparent colour (-1: none).
int skipExtension(BufferedFile& file, int& transparentIndex) {
    uint8_t label, count;
    if (!readByte(file, label)) return -1;
    for (bool first = true;; first = false) {
        if (!readByte(file, count)) return -1;
        if (count == 0) return 0;
        std::array<uint8_t, 255> skipped;
        if (!readExactly(file, std::span(skipped).first(count))) return -1;
        // Flags, delay time (2 bytes), transparent colour index.
        if (first && label == kGraphicControlLabel && count >= 4)
            transparentIndex = (skipped[0] & 0x01) ? skipped[3] : -1;
    }
}

int readGifHeader(ConversionState& state) {
    BufferedFile& file = state.pictureFile;
    uint16_t screenWidth, screenHeight;
    uint8_t flags, background, aspect;
    if (!readWord(file, screenWidth) || !readWord(file, screenHeight) || !readByte(file, flags) ||
        !readByte(file, background) || !readByte(file, aspect))
        return damaged(state, "in its screen descriptor");
    // GIF87a has no pixel aspect ratio; GIF89a's is not looked at.
    if (aspect != 0 && !state.gif89) return refused(state, "cannot read: a GIF87a file with a pixel aspect byte");
    state.colourBits = (flags & 7) + 1;
    if ((flags & 0x80) && readColourMap(state) != 0) return damaged(state, "in its colour map");

    int transparentIndex = -1;
    uint8_t separator;
    if (!readByte(file, separator)) return damaged(state, "before its image");
    while (separator == kExtensionIntroducer) {
        if (skipExtension(file, transparentIndex) != 0 || !readByte(file, separator))
            return damaged(state, "in an extension block");
    }
    if (separator != kImageSeparator)
        return refused(state, "damaged file: " + state.inputName + " has no image where one must begin");

    uint16_t left, top, width, height;
    uint8_t imageFlags, codeSize;
    if (!readWord(file, left) || !readWord(file, top) || !readWord(file, width) || !readWord(file, height) ||
        !readByte(file, imageFlags))
        return damaged(state, "in its image descriptor");
    if (width < kSmallestSide || height < kSmallestSide)
        return refused(state, "too small: " + std::to_string(width) + " x " + std::to_string(height) +
                                  " pixels, at least 16 x 16 are needed");
    state.width = width;
    state.height = height;
    state.passState = (imageFlags & 0x40) ? 1 : 0;
    if (imageFlags & 0x80) {
        // A local map overwrites the entries it reaches; the rest keep the
        // global values.
        state.colourBits = (imageFlags & 7) + 1;
        if (readColourMap(state) != 0) return damaged(state, "in its local colour map");
    }
    // The transparent colour shows the paper. Only GIF89a defines it.
    if (state.gif89 && transparentIndex >= 0) {
        state.palette[transparentIndex] = {255, 255, 255};
        fillColourEntry(state, transparentIndex, 255, 255, 255);
    }
    if (!readByte(file, codeSize)) return damaged(state, "before its image data");
    const int lzwCodeSize = codeSize & 0x0F;
    if (lzwCodeSize < 1 || lzwCodeSize > 8)
        return refused(state, "damaged file: " + state.inputName + " states LZW code size " + std::to_string(lzwCodeSize));
    state.initialCodeWidth = lzwCodeSize + 1;
    return 0;
}

}  // namespace

void printGifReportHead(const ConversionState& state) {
    std::FILE* out = state.messages;
    std::fprintf(out, "\ngif parameters :\r\n");
    std::fprintf(out, "%d * %d pixels, %d colors\r\n", state.width, state.height, 1 << state.colourBits);
    std::fprintf(out, "pass = %d\r\n", state.passState);
    std::fprintf(out, "init.codesize = %d\r\n", state.initialCodeWidth);
}

void printReportTail(const ConversionState& state, PictureSize picture, PictureSize fax, bool hasColourMap) {
    std::FILE* out = state.messages;
    if (!(picture == fax))
        std::fprintf(out, "scaled %u x %u to %u x %u\r\n", picture.width, picture.height, fax.width, fax.height);
    if (state.sixtyFourGreys) std::fprintf(out, "creating 6-bit-image\r\n");
    if (state.splitColours) std::fprintf(out, "splitting in fundamental colors\r\n");
    if (state.plannedLineCount != static_cast<int>(fax.height))
        std::fprintf(out, "Fax-image will have %d lines\r\n", state.plannedLineCount);
    if (state.listColourMap && hasColourMap) {
        std::fprintf(out, "Color-map-entries follow\r\nCol# Rval Gval Bval\r\n");
        const ColourTables& tables = state.colourTables;
        for (int index = 0; index < (1 << state.colourBits); ++index)
            std::fprintf(out, " %3d  %2d   %2d   %2d\r\n", index, tables.red[index], tables.green[index],
                         tables.blue[index]);
    } else if (state.listColourMap) {
        std::fprintf(out, "no color map: every pixel has a color of its own\r\n");
    }
    std::fprintf(out, "\n");
}

int openGifPicture(ConversionState& state) {
    if (int opened = openGif(state); opened < 0) {
        if (opened == -2) state.refusal = "damaged file: " + state.inputName + " ends in its signature";
        return -1;
    }
    return readGifHeader(state);
}

int finishGifParameters(ConversionState& state) {
    if (setUpBuffers(state) != 0) {
        state.refusal = "not enough memory for a picture " + std::to_string(state.width) + " pixels wide";
        return kNoBuffers;
    }
    computeLineScale(state);
    printGifReportHead(state);
    const PictureSize size{state.width, state.height};
    printReportTail(state, size, size, true);
    return 0;
}
