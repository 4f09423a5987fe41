// WebP through libwebp: lossy and lossless still pictures, alpha put onto
// white. Animated WebP files are not read.
#include <webp/decode.h>

#include <new>
#include <string>
#include <vector>

#include "picture_decoders.h"

// Every failure returns false, with the reason in problem.text where it is found here;
// reservePicture is given problem for its own.
bool decodeWebp(std::span<const uint8_t> file, RgbPicture& picture, PictureProblem& problem) {
    WebPBitstreamFeatures features{};
    // This reads only the header, so animations and bad sizes are turned away before memory is
    // taken for pixels.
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
    if (!reservePicture(picture, width, height, problem)) return false;
    std::vector<uint8_t> rgba;
    try {
        rgba.resize(size_t{4} * width * height);
    } catch (const std::bad_alloc&) {
        problem.text = "not enough memory to read the WebP file";
        return false;
    }
    // The stride of 4 * width leaves no padding between rows, matching the size of rgba.
    if (!WebPDecodeRGBAInto(file.data(), file.size(), rgba.data(), rgba.size(), static_cast<int>(4 * width))) {
        problem.text = "damaged WebP file: its picture data cannot be decoded";
        return false;
    }
    // Reached only after a complete decode, so picture.rgb gets no pixels from a damaged file.
    compositeOnWhite(rgba, picture.rgb);
    return true;
}
