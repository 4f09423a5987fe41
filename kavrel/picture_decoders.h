// Decoders of the pictures without colour map that kavrel reads, each a thin
// wrapper around the library made for its format. Each delivers the whole
// picture as RgbPicture, alpha put onto white paper; false (with the reason
// kavrel prints) for a file it cannot deliver. Nothing is reserved for a
// picture beyond kMostPicturePixels.
#pragma once

#include <cstdint>
#include <span>

#include "rgb_picture.h"

bool decodePng(std::span<const uint8_t> file, RgbPicture& picture, PictureProblem& problem);   // libspng
bool decodeJpeg(std::span<const uint8_t> file, RgbPicture& picture, PictureProblem& problem);  // libjpeg
bool decodeWebp(std::span<const uint8_t> file, RgbPicture& picture, PictureProblem& problem);  // libwebp
