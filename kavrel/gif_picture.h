// A GIF picture decoded whole into memory, for pictures that are scaled
// before they become fax lines: the rows of an interlaced picture come out
// of order, so they are held as they come, one colour index per pixel, and
// go through the colour map into the scaler in picture order afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "conversion_state.h"
#include "picture_rows.h"
#include "picture_memory.h"

struct GifIndices {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t, UnsetAllocator<uint8_t>> indices;  // rows top to bottom
    std::vector<bool> reached;                             // by row: the picture data reached it
};

// Reserves a picture of width x height indices; false (with the reason)
// when it is larger than kMostPicturePixels or memory is short.
bool reserveGifIndices(GifIndices& picture, uint32_t width, uint32_t height, PictureProblem& problem);

// After openGifPicture and setUpBuffers: decodes the image into picture.
// Returns what decodeImage returns.
int decodeGifPicture(ConversionState& state, GifIndices& picture);

// Every row of picture through the GIF's colour map into rows, top to
// bottom; rows the picture data never reached are white, like paper.
void putGifRows(const ConversionState& state, const GifIndices& picture, PictureRows& rows);
