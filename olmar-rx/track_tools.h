// Small measurements on a frequency track shared by the detectors: the
// signal level that counts as present, percentiles, a moving average, and
// the track as a continuous function of time (its running integral), which
// gives the mean frequency over any interval at sub-sample precision.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "fm_demodulator.h"

// The p-th fraction (0..1) of values, taken from at most a few thousand
// evenly spread entries: a level, not an exact order statistic.
float percentileOf(std::span<const float> values, double p);

// Average over `width` entries centred on each entry (edges use what exists).
std::vector<float> movingAverage(std::span<const float> values, size_t width);

// The amplitude above which the carrier counts as present: half the level
// that the strongest tenth of the recording reaches.
float presenceLevel(const FrequencyTrack& track);

// The running integral of the frequency track; mean(t1, t2) is the mean
// frequency between two times in seconds of input, each entry weighted by
// its power: where noise has nearly cancelled the carrier the phase step
// is mostly noise (a click), and it counts for little.
//
// The integral is formed in chunks as the means asked for reach them,
// counted from the chunk asked for first: a search that looks at a few
// hundred lines of a long track integrates those lines, not the track.
// The track must outlive the integral and stay as it is.
class TrackIntegral {
public:
    explicit TrackIntegral(const FrequencyTrack& track);
    // Over the entries between two times only (seconds).
    TrackIntegral(const FrequencyTrack& track, double from, double to);
    double mean(double from, double to) const;

private:
    struct Sums {
        double weightedFrequency = 0, weight = 0;
    };
    struct Chunk {
        Sums base;                 // the integral up to its first entry, from the anchor
        std::vector<Sums> prefix;  // up to each of its entries, from its first; empty until asked for
    };
    Sums at(double time) const;  // the integral up to a time, from the anchor
    Sums entry(size_t i) const;  // entry i of the range's own part
    Sums upTo(size_t i) const;   // the integral up to entry i of the range, from the anchor
    // The chunk's base known, and its prefix if asked.
    const Chunk& chunk(size_t index, bool withPrefix) const;
    Sums chunkTotal(size_t index) const;

    const FrequencyTrack& track_;
    size_t first_, entries_;  // the range: entries first_ .. first_ + entries_ of the track
    double rate_, firstTime_;
    // Chunks lowest_ .. highest_ have their base; the first asked for has base zero.
    mutable std::vector<Chunk> chunks_;
    mutable size_t lowest_ = 1, highest_ = 0;
};
