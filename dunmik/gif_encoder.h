// The GIF writer and its LZW encoder: one state record for one output file.
//
// createGif writes everything in front of the compressed data, compressRow
// appends one row of colour indices to the LZW stream as soon as it has been
// decoded, finishGif ends the stream and closes the file. The whole picture
// is never held in memory.
//
// The dictionary is a direct table: the code of "string of prefix plus one
// pixel" is found with one index instead of a walk along the prefix's chain
// of children. Each string still gets the code it would get in such a chain,
// so every byte of the file is the same.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "fax_header.h"
#include "staged_file.h"

// Codes are at most 12 bits wide; code 4096 is assigned (never written) just
// before the dictionary starts again, so the per-code tables reach past 4095.
constexpr int kLzwTableSize = 4098;
constexpr int kLzwCodeLimit = 4095;

struct GifEncoder {
    GifEncoder() = default;
    ~GifEncoder();
    GifEncoder(const GifEncoder&) = delete;
    GifEncoder& operator=(const GifEncoder&) = delete;

    // The output file and the finished sub-blocks waiting to be written; they
    // leave in large writes. The file is written under a temporary name and
    // takes its own name only when finishGif has written it whole.
    StagedFile output;
    int descriptor = -1;
    std::vector<uint8_t> pending;
    bool writeFailed = false;
    std::FILE* progress = nullptr;  // one "*" per dictionary start

    // The picture.
    uint16_t width = 0;
    bool reverse = false;     // rows enter the stream right to left
    int rootSize = 2;         // LZW minimum code size r
    uint8_t indexMask = 1;    // colour table entries - 1

    // Bit packer, least significant bit first. It holds up to 31 bits
    // between codes and stores whole 32-bit words into packed, which is cut
    // into 252-byte sub-blocks when it has filled.
    uint64_t accumulator = 0;
    int bitCount = 0;
    std::vector<uint8_t> packed;
    size_t packedCount = 0;

    // Dictionary. child[(pixel << 12) | prefix] is the code of the prefix's
    // string plus that pixel, 0 when it has none (no string's code
    // is 0 but the root of pixel 0, which is never a child). entryOf
    // remembers each assigned code's slot, so that a dictionary start empties
    // only the slots in use.
    std::vector<uint16_t> child;
    std::array<uint32_t, kLzwTableSize> entryOf{};
    int clearCode = 4;
    int endCode = 5;
    int nextCode = 6;
    int codeWidth = 3;
    int maxCode = 7;
    int prefix = -1;  // the string matched so far; -1 before the first pixel
};

// Prints "opening %s for output\r\n", creates the output beside name under a
// temporary name and writes the GIF87a header, the grey colour table and the
// image descriptor for the picture info describes. inputDescriptor is the
// open picture file being converted: a name that leads to that same file is
// refused rather than replaced. Returns 0, or -1 when the file cannot be
// created or a header write falls short.
int createGif(const std::string& name, const FaxFileInfo& info, int inputDescriptor,
              std::FILE* progress, GifEncoder& gif);

// Reserves the dictionary and the packing buffers; false when memory is short.
bool reserveLzwTables(GifEncoder& gif);

// Empties the dictionary, sets the code width to r + 1 and prints "*".
void resetLzwEncoder(GifEncoder& gif);

// Appends one row of width colour indices, each kept inside the colour table.
void compressRow(GifEncoder& gif, std::span<const uint8_t> row);

// Writes the last codes, the last sub-block, the block terminator and the
// trailer, closes the file and gives it its name. Returns 0, or -1 when any
// write of the file fell short or the name could not be given (nothing is
// left then).
int finishGif(GifEncoder& gif);

// Internal to the writer and the encoder. cutSubBlocks moves the finished
// sub-blocks of packed to pending (whole sub-blocks only, or everything when
// final is set); endLzwStream puts the codes that end the stream and the
// last partial byte into packed.
void cutSubBlocks(GifEncoder& gif, bool final);
void endLzwStream(GifEncoder& gif);
