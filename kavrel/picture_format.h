// Which kind of picture a file holds, told by its first bytes, not its name.
#pragma once

#include <cstdint>
#include <span>

enum class PictureFormat { gif, png, jpeg, webp, otherPicture, notAPicture };

// The number of leading bytes pictureFormat looks at.
constexpr size_t kFormatSignatureSize = 12;

PictureFormat pictureFormat(std::span<const uint8_t> start);

// "PNG", "JPEG", "WebP", "GIF" for the formats kavrel reads; for other
// picture formats the name of the format ("BMP", "TIFF", ...).
const char* formatName(std::span<const uint8_t> start);
