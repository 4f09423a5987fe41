// The LZW decoder of the GIF image data. It hands every finished row of
// colour indices to a RowSink, as giflib's DGifGetLine hands rows out, and
// tells the sink where each interlace pass begins; what becomes of the rows
// (fax lines and pass files, or a picture in memory) is the sink's concern.
#pragma once

#include <cstdint>
#include <span>

#include "conversion_state.h"

class RowSink {
public:
    virtual ~RowSink() = default;
    // The pass state has just been set: 0 or 1 before the first row, then
    // 2, 3 and 4 at the start of each further interlace pass. A nonzero
    // result ends the decoding with that result.
    virtual int beginPass(int passState) = 0;
    // Row y of the picture is complete; pixels are its colour indices.
    virtual void row(std::span<const uint8_t> pixels, int y, int passState) = 0;
};

// Decodes the image data that follows the image descriptor, row by row,
// through every interlace pass, into sink. Returns 0 when every row was
// decoded, 42 when the data ended (end code, block terminator or end of
// file) before the last row, -5 when a code's string does not fit the string
// buffer, -6 for a code that no encoder can send there (a string code before
// the first entry of the dictionary, or a code beyond the one being
// defined), or the nonzero result of the sink's beginPass.
int decodeImage(ConversionState& state, RowSink& sink);
