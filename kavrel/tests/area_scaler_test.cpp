// Scaling by area: the rounded average without a division per sum equals
// the integer division at every sum, and rows scaled as they come give the
// pixels of the area average taken over the whole picture at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kavrel_test_support.h"
#include "picture_rows.h"
#include "rounded_quotient.h"

namespace {

// Every divisor a picture of at most kMostPicturePixels pixels can give is
// its width times its height: all up to 2^16, and the largest ones.
std::vector<uint64_t> divisors() {
    std::vector<uint64_t> all;
    for (uint64_t d = 1; d <= 65536; ++d) all.push_back(d);
    for (uint64_t d = kMostPicturePixels - 2000; d <= kMostPicturePixels; ++d) all.push_back(d);
    for (uint64_t d : {uint64_t{4000} * 3000, uint64_t{1600} * 1600, uint64_t{16} * (kMostPicturePixels / 16),
                       uint64_t{65535} * 1024, uint64_t{8191} * 8191})
        all.push_back(d);
    return all;
}

TEST(RoundedQuotient, equals_the_integer_division_at_every_sum_of_255_levels) {
    // The quotient never falls as the sum grows, so agreeing where the
    // integer result steps up (and one below) is agreeing everywhere.
    for (const uint64_t d : divisors()) {
        const RoundedQuotient quotient(d);
        for (uint64_t level = 1; level <= 256; ++level) {
            const uint64_t step = level * d - d / 2;  // the first sum rounded to level
            if (quotient(step) != level || quotient(step - 1) != level - 1)
                FAIL() << "divisor " << d << " level " << level;
        }
        ASSERT_EQ(quotient(0), 0u) << d;
        ASSERT_EQ(quotient(255 * d), 255u) << d;
    }
}

TEST(RoundedQuotient, holds_up_to_its_largest_dividend) {
    for (const uint64_t d : {uint64_t{1}, uint64_t{3}, uint64_t{1} << 26, (uint64_t{1} << 30) + 7}) {
        const RoundedQuotient quotient(d);
        for (uint64_t sum = RoundedQuotient::kLargestDividend - d / 2 - 3 * d; sum + d / 2 < RoundedQuotient::kLargestDividend;
             sum += d / 3 + 1)
            ASSERT_EQ(quotient(sum), (sum + d / 2) / d) << d << " " << sum;
    }
}

// The area average of the whole picture at once, with a division per
// component: result pixel (x, y) covers source [x n / m, (x + 1) n / m) on
// each axis, every source pixel weighted by its overlap.
std::vector<uint8_t> averaged(const std::vector<uint8_t>& source, PictureSize from, PictureSize to) {
    std::vector<uint8_t> result(size_t{3} * to.width * to.height);
    auto overlap = [](uint64_t i, uint64_t x, uint64_t n, uint64_t m) -> uint64_t {
        const uint64_t begin = std::max(i * m, x * n), end = std::min((i + 1) * m, (x + 1) * n);
        return end > begin ? end - begin : 0;
    };
    const uint64_t divisor = uint64_t{from.width} * from.height;
    for (uint32_t y = 0; y < to.height; ++y)
        for (uint32_t x = 0; x < to.width; ++x)
            for (int c = 0; c < 3; ++c) {
                uint64_t sum = 0;
                for (uint64_t j = uint64_t{y} * from.height / to.height; j * to.height < (y + 1ull) * from.height; ++j)
                    for (uint64_t i = uint64_t{x} * from.width / to.width; i * to.width < (x + 1ull) * from.width; ++i)
                        sum += overlap(j, y, from.height, to.height) * overlap(i, x, from.width, to.width) *
                               source[3 * (j * from.width + i) + c];
                result[3 * (size_t{y} * to.width + x) + c] = static_cast<uint8_t>((sum + divisor / 2) / divisor);
            }
    return result;
}

TEST(PictureRows, scale_rows_as_they_come_to_the_whole_pictures_area_average) {
    struct Case {
        PictureSize size;
        uint32_t requestedWidth;
    };
    const Case cases[] = {
        {{1700, 40}, 0},  // narrower: 1600 x 38
        {{90, 1800}, 0},  // lower: 80 x 1600, rows shared by two result rows
        {{37, 23}, 16},   // smaller both ways, by ratios that are not whole
        {{20, 17}, 61},   // larger: every source row in several result rows
        {{64, 64}, 48},
        {{50, 20}, 16},   // 16 x 6: too small, not kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << " x " << c.size.height << " to " << c.requestedWidth);
        std::vector<uint8_t> source(size_t{3} * c.size.width * c.size.height);
        uint32_t noise = 5;
        for (size_t k = 0; k < source.size(); ++k) {
            noise = noise * 1103515245u + 12345u;
            // Runs of full white and black reach the largest sums.
            source[k] = (k / 300) % 3 == 0 ? 255 : (k / 300) % 3 == 1 ? 0 : static_cast<uint8_t>(noise >> 24);
        }
        PictureRows rows(c.requestedWidth, true, rgbUnchanged());
        PictureProblem problem;
        ASSERT_TRUE(rows.begin(c.size.width, c.size.height, problem)) << problem.text;
        for (uint32_t y = 0; y < c.size.height; ++y) {
            const auto row = std::span(source).subspan(size_t{3} * c.size.width * y, size_t{3} * c.size.width);
            if (y % 2 == 0) {
                rows.put(row);
            } else {
                std::copy(row.begin(), row.end(), rows.room().begin());
                rows.put();
            }
        }
        const PictureSize fax = faxPictureSize(c.size, c.requestedWidth);
        if (!largeEnough(c.size, fax)) {
            EXPECT_TRUE(rows.faxPicture().bytes.empty());
            continue;
        }
        const std::vector<uint8_t> expected = averaged(source, c.size, fax);
        const LevelPicture& got = rows.faxPicture();
        ASSERT_EQ(got.width, fax.width);
        ASSERT_EQ(got.height, fax.height);
        EXPECT_TRUE(std::equal(got.bytes.begin(), got.bytes.end(), expected.begin(), expected.end()));
    }
}

}  // namespace
