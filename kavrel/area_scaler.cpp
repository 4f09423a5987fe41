// Area averaging in integers. Along one axis of n source and m result
// pixels, result pixel x covers the source interval [x n / m, (x + 1) n / m);
// counted in units of 1/m source pixel, source pixel i covers [i m, (i + 1) m)
// and result pixel x covers [x n, (x + 1) n), so every overlap is a whole
// number and the weights of one result pixel add up to n. A result pixel is
// the weighted sum over both axes divided by n_x n_y, rounded.
#include "area_scaler.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {
// The source pixels each result pixel covers along one axis, with weights.
struct AxisWeights {
    std::vector<uint32_t> first;   // by result pixel: index into source/weight
    std::vector<uint32_t> source;  // source pixel
    std::vector<uint32_t> weight;  // its overlap
};

AxisWeights axisWeights(uint32_t sourceCount, uint32_t resultCount) {
    AxisWeights axis;
    axis.first.reserve(resultCount + 1);
    const uint64_t n = sourceCount, m = resultCount;
    for (uint64_t x = 0; x < m; ++x) {
        axis.first.push_back(static_cast<uint32_t>(axis.source.size()));
        const uint64_t begin = x * n, end = (x + 1) * n;
        for (uint64_t i = begin / m; i < n && i * m < end; ++i) {
            const uint64_t overlap = std::min((i + 1) * m, end) - std::max(i * m, begin);
            if (overlap == 0) continue;
            axis.source.push_back(static_cast<uint32_t>(i));
            axis.weight.push_back(static_cast<uint32_t>(overlap));
        }
    }
    axis.first.push_back(static_cast<uint32_t>(axis.source.size()));
    return axis;
}

uint32_t roundedScale(uint32_t value, uint32_t numerator, uint32_t denominator) {
    const uint64_t scaled = (uint64_t{value} * numerator * 2 + denominator) / (uint64_t{denominator} * 2);
    return static_cast<uint32_t>(std::max<uint64_t>(scaled, 1));
}
}  // namespace

PictureSize faxPictureSize(PictureSize picture, uint32_t requestedWidth) {
    PictureSize size = picture;
    if (requestedWidth != 0 && requestedWidth != picture.width)
        size = {requestedWidth, roundedScale(picture.height, requestedWidth, picture.width)};
    if (size.width > kLargestSide) size = {kLargestSide, roundedScale(picture.height, kLargestSide, picture.width)};
    if (size.height > kLargestSide) size = {roundedScale(picture.width, kLargestSide, picture.height), kLargestSide};
    return size;
}

bool scaleByArea(const RgbPicture& source, PictureSize size, RgbPicture& scaled, PictureProblem& problem) {
    if (!reservePicture(scaled, size.width, size.height, problem)) return false;
    try {
        const AxisWeights columns = axisWeights(source.width, size.width);
        const AxisWeights rows = axisWeights(source.height, size.height);
        const uint64_t divisor = uint64_t{source.width} * source.height;
        std::vector<uint64_t> across(size_t{3} * size.width);  // one source row, averaged across
        std::vector<uint64_t> sum(size_t{3} * size.width);
        for (uint32_t y = 0; y < size.height; ++y) {
            std::fill(sum.begin(), sum.end(), 0);
            for (uint32_t r = rows.first[y]; r < rows.first[y + 1]; ++r) {
                std::span<const uint8_t> line = source.row(rows.source[r]);
                for (uint32_t x = 0; x < size.width; ++x) {
                    uint64_t red = 0, green = 0, blue = 0;
                    for (uint32_t c = columns.first[x]; c < columns.first[x + 1]; ++c) {
                        const uint8_t* pixel = &line[size_t{3} * columns.source[c]];
                        const uint64_t weight = columns.weight[c];
                        red += weight * pixel[0];
                        green += weight * pixel[1];
                        blue += weight * pixel[2];
                    }
                    across[3 * x] = red;
                    across[3 * x + 1] = green;
                    across[3 * x + 2] = blue;
                }
                const uint64_t weight = rows.weight[r];
                for (size_t k = 0; k < across.size(); ++k) sum[k] += weight * across[k];
            }
            std::span<uint8_t> out = scaled.row(y);
            for (size_t k = 0; k < sum.size(); ++k) out[k] = static_cast<uint8_t>((sum[k] + divisor / 2) / divisor);
        }
    } catch (const std::bad_alloc&) {
        problem.text = "not enough memory to scale the picture";
        return false;
    }
    return true;
}
