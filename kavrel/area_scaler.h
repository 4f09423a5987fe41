// Scaling by area averaging: each pixel of the result is the average of the
// source pixels it covers, each weighted by the part of it that is covered.
// A fine chart keeps its thin lines as grey instead of losing them between
// sampled pixels.
#pragma once

#include <cstdint>

#include "rgb_picture.h"

// The format's limits on each side of a fax picture kavrel writes.
constexpr uint32_t kSmallestSide = 16;
constexpr uint32_t kLargestSide = 1600;

struct PictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const PictureSize&) const = default;
};

// The size of the fax picture for a picture of the given size: requestedWidth
// wide when not 0, and never wider or taller than kLargestSide, keeping the
// aspect ratio (rounded to the nearest pixel). The picture's own size when it
// fits and no width is requested.
PictureSize faxPictureSize(PictureSize picture, uint32_t requestedWidth);

// source scaled to size (smaller or larger) by area averaging; false when
// memory is short.
bool scaleByArea(const RgbPicture& source, PictureSize size, RgbPicture& scaled, PictureProblem& problem);
