// A GIF picture decoded whole into memory through its colour maps, for
// pictures that are scaled before they become fax lines.
#pragma once

#include "conversion_state.h"
#include "rgb_picture.h"

// After openGifPicture and setUpBuffers: decodes the image into picture,
// which must have the GIF's size and be white (rows the data never reach
// stay white). Returns what decodeImage returns.
int decodeGifPicture(ConversionState& state, RgbPicture& picture);
