// The LZW decoder of the GIF image data. It hands every finished row of
// colour indices to a RowSink, as giflib's DGifGetLine hands rows out, and
// tells the sink where each interlace pass begins; what becomes of the rows
// (fax lines and pass files, or a picture in memory) is the sink's concern.
#pragma once

#include <cstdint>
#include <span>

#include "conversion_state.h"
#include "row_sink.h"

// Decodes the image data that follows the image descriptor, row by row,
// through every interlace pass, into sink. Returns 0 when every row was
// decoded, 42 when the data ended (end code, block terminator or end of
// file) before the last row, -5 when a code's string does not fit the string
// buffer, -6 for a code that no encoder can send there (a string code before
// the first entry of the dictionary, or a code beyond the one being
// defined), or the nonzero result of the sink's beginPass.
int decodeImage(ConversionState& state, RowSink& sink);
