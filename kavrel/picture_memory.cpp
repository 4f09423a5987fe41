#include "picture_memory.h"

#include <algorithm>
#include <new>
#include <string>

bool withinPixelLimit(uint32_t width, uint32_t height, PictureProblem& problem) {
    if (uint64_t{width} * height <= kMostPicturePixels) return true;
    problem.text = "too large: " + std::to_string(width) + " x " + std::to_string(height) + " pixels, at most " +
                   std::to_string(kMostPicturePixels >> 20) + " million are read";
    return false;
}

bool reservePicture(LevelPicture& picture, uint32_t width, uint32_t height, size_t bytesPerPixel,
                    PictureProblem& problem) {
    if (!withinPixelLimit(width, height, problem)) return false;
    const uint64_t pixels = uint64_t{width} * height;
    try {
        picture.bytes.resize(static_cast<size_t>(pixels) * bytesPerPixel);
    } catch (const std::bad_alloc&) {
        problem.text = "not enough memory for " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        return false;
    }
    picture.width = width;
    picture.height = height;
    picture.rowBytes = bytesPerPixel * width;
    return true;
}

void compositeOnWhite(std::span<const uint8_t> rgba, std::span<uint8_t> rgb) {
    const size_t pixels = std::min(rgba.size() / 4, rgb.size() / 3);
    for (size_t i = 0; i < pixels; ++i) {
        const unsigned alpha = rgba[4 * i + 3];
        for (size_t c = 0; c < 3; ++c) {
            const unsigned mixed = rgba[4 * i + c] * alpha + 255 * (255 - alpha);
            rgb[3 * i + c] = static_cast<uint8_t>((mixed + 127) / 255);
        }
    }
}
