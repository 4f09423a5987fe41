// Scaling by area averaging: each pixel of the result is the average of the
// source pixels it covers, each weighted by the part of it that is covered.
// A fine chart keeps its thin lines as grey instead of losing them between
// sampled pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "picture_memory.h"
#include "rounded_quotient.h"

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

// Whether a picture and the fax picture made of it both have at least
// kSmallestSide pixels each way.
bool largeEnough(PictureSize picture, PictureSize fax);

// The source pixels each result pixel covers along one axis, one after the
// other, and their weights.
struct AxisWeights {
    std::vector<uint32_t> first;   // by result pixel: index into weight, and the end behind the last
    std::vector<uint32_t> source;  // by result pixel: the first source pixel it covers
    std::vector<uint32_t> weight;  // the overlaps of those source pixels
};

// Scales a picture of at most kMostPicturePixels pixels to another size as
// its rows come top to bottom: each source row is added, weighted, into one
// row of column sums for the result row it falls in (and the next, for a
// row that two of them share); a result row is averaged across from those
// sums once its last source row is in, and handed out. It holds one row of
// sums, never the source picture.
class AreaScaler {
public:
    // Each result row, red, green and blue, top to bottom.
    using ResultRow = std::function<void(std::span<const uint8_t> rgb)>;

    // False when memory is short.
    bool start(PictureSize source, PictureSize result, ResultRow resultRow);
    // The next source row, 3 x the source width bytes.
    void addRow(std::span<const uint8_t> rgb);

private:
    void finishRow();

    PictureSize result_;
    ResultRow handOut_;
    AxisWeights columns_;
    AxisWeights rows_;
    std::vector<uint32_t> columnSums_;  // red, green, blue by source pixel
    std::vector<uint8_t> resultRow_;
    RoundedQuotient average_{1};
    uint32_t sourceRow_ = 0;
    uint32_t resultRows_ = 0;  // handed out so far
};
