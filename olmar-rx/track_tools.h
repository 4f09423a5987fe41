// Small measurements on a frequency track shared by the detectors: the
// signal level that counts as present, percentiles, a moving average, and
// the track as a continuous function of time (its running integral), which
// gives the mean frequency over any interval at sub-sample precision.
#pragma once

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "fm_demodulator.h"

// Levels are taken from at most this many entries, evenly spread.
constexpr size_t kLevelSamples = 4096;

// The p-th fraction (0..1) of values, taken from at most kLevelSamples
// evenly spread entries: a level, not an exact order statistic.
float percentileOf(std::span<const float> values, double p);
// Two of them at once (low <= high), from one selection of at most
// `samples` entries.
std::pair<float, float> percentilesOf(std::span<const float> values, double low, double high,
                                      size_t samples = kLevelSamples);

// Average over `width` entries centred on each entry (edges use what exists).
std::vector<float> movingAverage(std::span<const float> values, size_t width);

// The amplitude above which the carrier counts as present: half the level
// that the strongest tenth of the recording reaches.
float presenceLevel(const FrequencyTrack& track);

// The running integral of the frequency track; mean(t1, t2) is the mean
// frequency between two times in seconds of input, each entry weighted by
// its power: where noise has nearly cancelled the carrier the phase step
// is mostly noise (a click), and it counts for little.
class TrackIntegral {
public:
    TrackIntegral() = default;
    explicit TrackIntegral(const FrequencyTrack& track);
    // Over the entries between two times only (seconds), so a long track
    // is integrated piece by piece in little memory.
    TrackIntegral(const FrequencyTrack& track, double from, double to);
    // Integrates those entries again, in the room the last integral took.
    void integrate(const FrequencyTrack& track, double from, double to);
    double mean(double from, double to) const;
    double duration() const { return firstTime_ + double(sums_.size() - 1) / rate_; }

private:
    struct Sums {
        double weightedFrequency, weight;
    };
    Sums at(double time) const;  // integrals from the track start to time
    std::vector<Sums> sums_{Sums{0, 0}};
    double rate_ = 1;
    double firstTime_ = 0;
};
