// The LZW decoder of the GIF image data, feeding finished rows to the row
// encoding and the pass files.
#pragma once

#include "conversion_state.h"

// Decodes the image data that follows the image descriptor, row by row,
// through every interlace pass. Returns 0 when every row was decoded, 42
// when the data ended (end code, block terminator or end of file) before the
// last row, -5 when a code's string does not fit the string buffer, -6 for a
// code that no encoder can send there (a string code before the first entry
// of the dictionary, or a code beyond the one being defined), or the failure
// of beginPass.
int decodeImage(ConversionState& state);
