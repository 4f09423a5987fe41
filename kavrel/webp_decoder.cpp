// WebP through libwebp: lossy and lossless still pictures, decoded as red,
// green and blue, or with alpha put onto white. Animated WebP files are not
// read.
#include <webp/decode.h>

#include <new>
#include <string>
#include <vector>

#include "picture_decoders.h"

bool decodeWebp(std::span<const uint8_t> file, PictureRows& rows, PictureProblem& problem) {
    WebPBitstreamFeatures features{};
    if (WebPGetFeatures(file.data(), file.size(), &features) != VP8_STATUS_OK) {
        problem.text = "damaged WebP file: no valid header";
        return false;
    }
    if (features.has_animation) {
        problem.text = "cannot read animated WebP files";
        return false;
    }
    if (features.width <= 0 || features.height <= 0) {
        problem.text = "damaged WebP file: no picture size";
        return false;
    }
    const auto width = static_cast<uint32_t>(features.width);
    const auto height = static_cast<uint32_t>(features.height);
    if (!rows.begin(width, height, problem)) return false;
    const size_t pixelBytes = features.has_alpha ? 4 : 3;
    const size_t rowBytes = pixelBytes * width;
    std::vector<uint8_t> decoded;
    try {
        decoded.resize(rowBytes * height);
    } catch (const std::bad_alloc&) {
        problem.text = "not enough memory to read the WebP file";
        return false;
    }
    const bool sound = features.has_alpha ? WebPDecodeRGBAInto(file.data(), file.size(), decoded.data(),
                                                               decoded.size(), static_cast<int>(rowBytes)) != nullptr
                                          : WebPDecodeRGBInto(file.data(), file.size(), decoded.data(),
                                                              decoded.size(), static_cast<int>(rowBytes)) != nullptr;
    if (!sound) {
        problem.text = "damaged WebP file: its picture data cannot be decoded";
        return false;
    }
    for (uint32_t y = 0; y < height; ++y) {
        const std::span<const uint8_t> row = std::span(decoded).subspan(rowBytes * y, rowBytes);
        if (features.has_alpha) {
            compositeOnWhite(row, rows.room());
            rows.put();
        } else {
            rows.put(row);
        }
    }
    return true;
}
