// ConversionState: everything kavrel knows about its one conversion.
//
// One record lives for the whole run; the driver fills the options and
// names, the GIF reader the picture fields, the pixel conversion the tables
// and accumulators, the pass files the handles. Buffers are reserved once
// (the decoder tables at start, the picture-sized buffers after the GIF
// header) and kept to the end of the run, so no row allocates.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "buffered_file.h"
#include "fax_file.h"
#include "staged_file.h"

// Results of kavrel's operations, printed as "error code = %d" or turned
// into one message by the driver.
constexpr int kConverted = 0;
constexpr int kEndCodeEarly = 42;       // the GIF's end code came before the last row
constexpr int kFileFailure = -1;        // a file cannot be opened, created or written
constexpr int kHeaderRefused = -2;      // the GIF header holds values kavrel refuses
constexpr int kStringTooLong = -5;      // a code's string does not fit the string buffer
constexpr int kImpossibleCode = -6;     // a code that no valid stream can send here
constexpr int kNoBuffers = -7;          // picture buffers cannot be reserved

constexpr int kDictionarySize = 4096;   // LZW codes are at most 12 bits
constexpr size_t kDataGather = 16000;   // sub-block bytes gathered per refill
constexpr size_t kDataBufferSize = kDataGather + 256;
constexpr int kPlaneSlots = 6;          // planes per channel at 64 greys

// Three tables of 256 levels by colour index. Without splitting only green
// is filled and holds the grey level.
struct ColourTables {
    std::array<uint8_t, 256> red{};
    std::array<uint8_t, 256> green{};
    std::array<uint8_t, 256> blue{};
};

// Each code's string is cut into pieces of this many pixels, counted from
// its first pixel; the code keeps its tail, the last piece (1 to 8 pixels,
// the earliest in the lowest byte), and for a longer string the code of the
// string before the tail: strings go into the row eight pixels per store,
// and a new code's tail is its prefix's tail and one more pixel, or the new
// pixel alone after a full tail.
constexpr size_t kTailPixels = 8;

// One LZW dictionary entry: its tail, the number of pixels of its string,
// the code of the string before the tail and that of the string before the
// last two pieces, so a long string is walked two pieces per step. They lie
// together because the decoder reads them together.
struct DictionaryEntry {
    uint64_t tailPixels = 0;
    uint16_t length = 0;
    uint16_t tailPrefix = 0;
    uint16_t twoPiecesPrefix = 0;
};

// The encoded planes of one fax line for one channel, their codes one
// behind the other in one block of storage.
struct ChannelPlanes {
    std::vector<uint8_t> storage;
    std::array<std::span<uint8_t>, kPlaneSlots> codes;
    std::array<uint16_t, kPlaneSlots> codeLength{};
};

struct ConversionState {
    // Options.
    bool sixtyFourGreys = false;
    bool splitColours = false;
    bool listColourMap = false;
    int requestedModul = 0;  // 0: the optimum modul
    // --mode: the IOC of the standard mode the header states as its modul
    // (0 without it, or when an -m after it changed the modul).
    int modeModul = 0;
    int requestedWidth = 0;  // -w: the fax picture's width; 0: the picture's own

    // Names: the arguments cut at the first "." of their file-name part, and
    // the input file found for inputBase.
    std::string inputArgument;  // the picture name as given
    std::string inputBase;
    std::string outputBase;
    std::string inputName;
    // Why the input was refused, for the line below "no or no valid input-file".
    std::string refusal;

    // Picture: the GIF file being read.
    BufferedFile pictureFile;
    uint16_t width = 0;
    uint16_t height = 0;
    int colourBits = 1;
    int passState = 0;  // 0 not interlaced, 1..4 the interlace pass
    int initialCodeWidth = 2;
    bool gif89 = false;
    // The colour maps as the file holds them (a local map over the global
    // one), for pictures whose colours are averaged when they are scaled.
    std::array<std::array<uint8_t, 3>, 256> palette{};

    // Conversion.
    ColourTables colourTables;
    std::array<ChannelPlanes, 4> planes;  // by channel 0..3
    // Whose planes each channel's file gets: its own, or for a row whose red,
    // green and blue levels are equal the red ones, encoded once for all three.
    std::array<int, 4> planesOfChannel{0, 1, 2, 3};
    float lineScale = 1.0f;
    int plannedLineCount = 0;
    uint16_t headerModul = 0;
    float linesWritten = 0.0f;
    float lineTarget = 0.5f;

    // Files by channel: the current pass's output and the previous pass's file.
    std::array<FaxFile, 4> outputFiles;
    std::array<FaxFile, 4> previousFiles;
    // Lines written into the current pass's files (the same in every
    // channel's), so that the next pass reopens them without counting.
    uint32_t passFileLines = 0;
    // Every output and pass file is written under a temporary name, by
    // channel and pass state, and takes its name when the conversion ends.
    std::array<std::array<StagedFile, 5>, 4> stagedFiles;
    // Set by any write to an output or pass file that fell short: the
    // conversion then does not end as a success.
    bool outputFailed = false;

    // Decoder storage, reserved at start.
    std::vector<DictionaryEntry> dictionary;  // by code
    std::vector<uint8_t> stringBuffer;
    std::vector<uint8_t> dataBuffer;
    std::vector<uint8_t> rowBuffer;  // W pixels and room for one tail store behind them
    // The colour indices (or levels) of the row whose codes
    // the PlaneSet holds, while it holds them: an equal row needs no encoding.
    std::vector<uint8_t> encodedRow;
    bool planesHoldEncodedRow = false;

    // Where the progress lines and reports go (standard output in the program).
    std::FILE* messages = stdout;
};

// The channels in use: 0 alone, or 1 red, 2 green, 3 blue when splitting.
std::span<const int> channelsInUse(const ConversionState& state);

// The top bit plane: 3 for 16 levels, 5 for 64.
inline int topPlane(const ConversionState& state) { return state.sixtyFourGreys ? 5 : 3; }

// Reserves the dictionary and the string buffer; 0 or -1.
int reserveDecoderTables(ConversionState& state);

// Reserves the data buffer, the row buffers and the plane buffers of the
// channels in use once the picture width is known, each plane buffer for
// the longest code an encoded plane of that width can take; 0 or -1.
int setUpBuffers(ConversionState& state);

