// Decoders of the pictures without colour map that kavrel reads, each a thin
// wrapper around the library made for its format. Each delivers the picture
// row by row into PictureRows, alpha put onto white paper; false (with the
// reason kavrel prints) for a file it cannot deliver. Nothing is reserved
// for a picture beyond kMostPicturePixels.
#pragma once

#include <cstdint>
#include <span>

#include "picture_rows.h"

bool decodePng(std::span<const uint8_t> file, PictureRows& rows, PictureProblem& problem);   // libspng
bool decodeJpeg(std::span<const uint8_t> file, PictureRows& rows, PictureProblem& problem);  // libjpeg
bool decodeWebp(std::span<const uint8_t> file, PictureRows& rows, PictureProblem& problem);  // libwebp
