// The track tools against plain computations: the integral's means against
// the weighted mean summed directly, far and near, over the whole track and
// over a part; the percentile of a small set against its sorted order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "track_tools.h"

namespace {

constexpr double kRate = 11025;
// A thousandth of a hertz: the sums of a long stretch leave a tiny one
// of weak entries late in it little precision, and less is never needed.
constexpr double kTolerance = 1e-3;

FrequencyTrack randomTrack(size_t entries) {
    FrequencyTrack track;
    track.rate = kRate;
    track.firstTime = 0.25;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> frequency(1500, 2300), amplitude(0, 1);
    for (size_t i = 0; i < entries; ++i) {
        track.frequency.push_back(frequency(random));
        track.amplitude.push_back(amplitude(random));
    }
    return track;
}

// Whole entries from..to (seconds on entry boundaries), weighted by power.
double directMean(const FrequencyTrack& track, size_t from, size_t to) {
    double weighted = 0, weight = 0;
    for (size_t i = from; i < to; ++i) {
        const double power = double(track.amplitude[i]) * track.amplitude[i] + 1e-20;
        weighted += power * track.frequency[i];
        weight += power;
    }
    return weighted / weight;
}

TEST(TrackIntegral, gives_the_weighted_mean_of_any_stretch) {
    const FrequencyTrack track = randomTrack(50000);
    // Entry i stands over [i - 1/2, i + 1/2) of working samples from firstTime.
    const auto boundary = [&](size_t i) { return track.firstTime + (double(i) - 0.5) / kRate; };
    const TrackIntegral integral(track);
    for (auto [from, to] : {std::pair<size_t, size_t>{30000, 30007}, {200, 4500}, {12, 49990}, {49000, 49999},
                            {4095, 4097}, {1, 2}, {25000, 41000}})
        EXPECT_NEAR(integral.mean(boundary(from), boundary(to)), directMean(track, from, to), kTolerance) << from << ".." << to;
    // Inside one entry, its own value.
    EXPECT_NEAR(integral.mean(boundary(777) + 0.1 / kRate, boundary(777) + 0.4 / kRate), track.frequency[777], kTolerance);
    // Beyond the end, the last entry goes on.
    EXPECT_NEAR(integral.mean(boundary(50000) + 1, boundary(50000) + 2), track.frequency.back(), kTolerance);

    const TrackIntegral part(track, boundary(10000), boundary(20000));
    EXPECT_NEAR(part.mean(boundary(15000), boundary(15100)), directMean(track, 15000, 15100), kTolerance);
}

TEST(PercentileOf, takes_the_value_at_its_place_in_order) {
    std::vector<float> values(1001);
    for (size_t i = 0; i < values.size(); ++i) values[i] = float((i * 389) % 1001);
    EXPECT_EQ(percentileOf(values, 0), 0);
    EXPECT_EQ(percentileOf(values, 0.1), 100);
    EXPECT_EQ(percentileOf(values, 0.5), 500);
    EXPECT_EQ(percentileOf(values, 1), 1000);
    EXPECT_EQ(percentileOf({}, 0.5), 0);
}

}  // namespace
