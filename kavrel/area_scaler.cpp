// Area averaging in integers. Along one axis of n source and m result
// pixels, result pixel x covers the source interval [x n / m, (x + 1) n / m);
// counted in units of 1/m source pixel, source pixel i covers [i m, (i + 1) m)
// and result pixel x covers [x n, (x + 1) n), so every overlap is a whole
// number and the weights of one result pixel add up to n. A result pixel is
// the weighted sum over both axes divided by n_x n_y, rounded. The sums are
// exact, so summing down the columns first and across second gives the same
// sum as any other order: below 255 n_y in a column (32 bits, as n_y stays
// below 2^22) and 255 n_x n_y in all (below 2^34).
#include "area_scaler.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {
AxisWeights axisWeights(uint32_t sourceCount, uint32_t resultCount) {
    AxisWeights axis;
    axis.first.reserve(resultCount + 1);
    axis.source.reserve(resultCount);
    const uint64_t n = sourceCount, m = resultCount;
    for (uint64_t x = 0; x < m; ++x) {
        axis.first.push_back(static_cast<uint32_t>(axis.weight.size()));
        const uint64_t begin = x * n, end = (x + 1) * n;
        axis.source.push_back(static_cast<uint32_t>(begin / m));
        // Every source pixel from the first one on overlaps until the end.
        for (uint64_t i = begin / m; i < n && i * m < end; ++i)
            axis.weight.push_back(static_cast<uint32_t>(std::min((i + 1) * m, end) - std::max(i * m, begin)));
    }
    axis.first.push_back(static_cast<uint32_t>(axis.weight.size()));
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

bool largeEnough(PictureSize picture, PictureSize fax) {
    return picture.width >= kSmallestSide && picture.height >= kSmallestSide && fax.width >= kSmallestSide &&
           fax.height >= kSmallestSide;
}

bool AreaScaler::start(PictureSize source, PictureSize result, ResultRow resultRow) {
    result_ = result;
    handOut_ = std::move(resultRow);
    sourceRow_ = resultRows_ = 0;
    average_ = RoundedQuotient(uint64_t{source.width} * source.height);
    try {
        columns_ = axisWeights(source.width, result.width);
        rows_ = axisWeights(source.height, result.height);
        columnSums_.assign(size_t{3} * source.width, 0);
        resultRow_.assign(size_t{3} * result.width, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void AreaScaler::addRow(std::span<const uint8_t> rgb) {
    const uint32_t row = sourceRow_++;
    // The result rows this source row falls in: the one being summed, and
    // the next ones as long as they begin with it.
    while (resultRows_ < result_.height && rows_.source[resultRows_] <= row) {
        const uint32_t entry = rows_.first[resultRows_] + (row - rows_.source[resultRows_]);
        const uint32_t weight = rows_.weight[entry];
        uint32_t* sums = columnSums_.data();
        const uint8_t* pixels = rgb.data();
        if (entry == rows_.first[resultRows_])
            for (size_t k = 0; k < columnSums_.size(); ++k) sums[k] = weight * pixels[k];
        else
            for (size_t k = 0; k < columnSums_.size(); ++k) sums[k] += weight * pixels[k];
        // A result row that goes on into the next source row waits for it.
        if (entry + 1 < rows_.first[resultRows_ + 1]) return;
        finishRow();
    }
}

void AreaScaler::finishRow() {
    uint8_t* out = resultRow_.data();
    const uint32_t* weights = columns_.weight.data();
    for (uint32_t x = 0; x < result_.width; ++x) {
        const uint32_t* sums = &columnSums_[size_t{3} * columns_.source[x]];
        uint64_t red = 0, green = 0, blue = 0;
        for (uint32_t c = columns_.first[x]; c < columns_.first[x + 1]; ++c, sums += 3) {
            const uint64_t weight = weights[c];
            red += weight * sums[0];
            green += weight * sums[1];
            blue += weight * sums[2];
        }
        out[3 * x] = static_cast<uint8_t>(average_(red));
        out[3 * x + 1] = static_cast<uint8_t>(average_(green));
        out[3 * x + 2] = static_cast<uint8_t>(average_(blue));
    }
    ++resultRows_;
    handOut_(resultRow_);
}
