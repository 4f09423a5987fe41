// GIF pictures for the tests: real GIF87a files written by giflib's EGif
// API, and hand-made files around a code stream that giflib would never
// write (no clear code after the table fills, truncated data, code size 1).
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "file_bytes.h"

struct Rgb {
    uint8_t red, green, blue;
};

struct TestPicture {
    int width = 16;
    int height = 16;
    std::vector<Rgb> palette;        // global colour map, a power of two entries
    std::vector<Rgb> localPalette;   // local colour map when not empty
    std::vector<uint8_t> pixels;     // width x height colour indices, top to bottom
    bool interlaced = false;
    int comments = 0;                // comment extensions before the image
    bool gif89 = false;
};

// Grey palettes whose entry i converts back to level i.
std::vector<Rgb> greyPalette16();
std::vector<Rgb> greyPalette64();
// A palette of 2^bits distinct colours.
std::vector<Rgb> colourPalette(int bits);

// Pixels of a picture with wedges, stripes and noise over all entries of a
// palette with the given number of colours.
std::vector<uint8_t> patternPixels(int width, int height, int colours, uint32_t seed);

// Writes the picture with giflib; false when giflib fails.
bool writeGifWithGiflib(const std::string& path, const TestPicture& picture);

// One LZW code and the number of bits it is sent with.
struct SizedCode {
    int code;
    int bits;
};

// Encodes pixels the way GIF encoders do (giflib's growth rule: the width
// grows once the next code to assign needs it). With clearWhenFull false no
// clear code follows the first one, and the full table stays frozen.
std::vector<SizedCode> lzwEncode(const std::vector<uint8_t>& pixels, int codeSize, bool clearWhenFull);

// Packs codes least significant bit first.
std::vector<uint8_t> packCodes(const std::vector<SizedCode>& codes);

// A GIF87a file around image data: header, global map, image descriptor,
// code size byte, the data in sub-blocks of at most 255 bytes, and then
// (unless terminated is false) the block terminator and the trailer.
std::vector<uint8_t> handMadeGif(const TestPicture& picture, int codeSize, const std::vector<uint8_t>& data,
                                 bool terminated = true);
