// What the GIF writer and its LZW encoder keep for one output file; only
// gif_writer.cpp and lzw_encoder.cpp see it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "gif_encoder.h"
#include "staged_file.h"

// Codes are at most 12 bits wide; code 4096 is assigned (never written) just
// before the dictionary starts again, so the per-code tables reach past 4095.
constexpr int kLzwTableSize = 4098;
constexpr int kLzwCodeLimit = 4095;

struct GifEncoderState {
    GifEncoderState() = default;
    ~GifEncoderState();  // closes the file if it is still open
    GifEncoderState(const GifEncoderState&) = delete;
    GifEncoderState& operator=(const GifEncoderState&) = delete;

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

// cutSubBlocks moves the finished
// sub-blocks of packed to pending (whole sub-blocks only, or everything when
// final is set); endLzwStream puts the codes that end the stream and the
// last partial byte into packed.
void cutSubBlocks(GifEncoderState& gif, bool final);
void endLzwStream(GifEncoderState& gif);
