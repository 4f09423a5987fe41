#include "track_tools.h"

#include <algorithm>
#include <cmath>

float percentileOf(std::span<const float> values, double p) {
    if (values.empty()) return 0;
    const size_t step = std::max<size_t>(1, values.size() / 4096);
    std::vector<float> picked;
    picked.reserve(values.size() / step + 1);
    for (size_t i = 0; i < values.size(); i += step) picked.push_back(values[i]);
    const size_t index = std::min(picked.size() - 1, size_t(p * double(picked.size() - 1) + 0.5));
    std::nth_element(picked.begin(), picked.begin() + std::ptrdiff_t(index), picked.end());
    return picked[index];
}

std::vector<float> movingAverage(std::span<const float> values, size_t width) {
    std::vector<float> out(values.size());
    if (values.empty()) return out;
    width = std::max<size_t>(1, width);
    const size_t half = width / 2;
    double sum = 0;
    size_t from = 0, to = 0;  // the window is values[from, to)
    for (size_t i = 0; i < values.size(); ++i) {
        const size_t wantFrom = i >= half ? i - half : 0;
        const size_t wantTo = std::min(values.size(), i + (width - half));
        while (to < wantTo) sum += values[to++];
        while (from < wantFrom) sum -= values[from++];
        out[i] = float(sum / double(to - from));
    }
    return out;
}

float presenceLevel(const FrequencyTrack& track) {
    return 0.5f * percentileOf(track.amplitude, 0.9);
}

namespace {

// Entries integrated at a time.
constexpr size_t kChunk = 4096;

}  // namespace

TrackIntegral::TrackIntegral(const FrequencyTrack& track)
    : TrackIntegral(track, track.firstTime, track.firstTime + double(track.frequency.size()) / track.rate) {}

TrackIntegral::TrackIntegral(const FrequencyTrack& track, double from, double to) : track_(track), rate_(track.rate) {
    const size_t size = track.frequency.size();
    first_ = std::min(size, size_t(std::max(0.0, std::floor((from - track.firstTime) * track.rate))));
    const auto last = std::clamp(size_t(std::max(0.0, std::ceil((to - track.firstTime) * track.rate)) + 1), first_, size);
    entries_ = last - first_;
    firstTime_ = track.firstTime + double(first_) / track.rate;
    chunks_.resize((entries_ + kChunk - 1) / kChunk);
}

TrackIntegral::Sums TrackIntegral::entry(size_t i) const {
    const double power = double(track_.amplitude[first_ + i]) * track_.amplitude[first_ + i] + 1e-20;
    return {power * track_.frequency[first_ + i], power};
}

TrackIntegral::Sums TrackIntegral::chunkTotal(size_t index) const {
    Sums sum;
    for (size_t i = index * kChunk; i < std::min(entries_, (index + 1) * kChunk); ++i) {
        const Sums e = entry(i);
        sum.weightedFrequency += e.weightedFrequency;
        sum.weight += e.weight;
    }
    return sum;
}

const TrackIntegral::Chunk& TrackIntegral::chunk(size_t index, bool withPrefix) const {
    if (lowest_ > highest_) {
        lowest_ = highest_ = index;  // the anchor
    }
    while (highest_ < index) {
        const Sums total = chunkTotal(highest_);
        const Sums& base = chunks_[highest_].base;
        chunks_[++highest_].base = {base.weightedFrequency + total.weightedFrequency, base.weight + total.weight};
    }
    while (lowest_ > index) {
        const Sums total = chunkTotal(--lowest_);
        const Sums& base = chunks_[lowest_ + 1].base;
        chunks_[lowest_].base = {base.weightedFrequency - total.weightedFrequency, base.weight - total.weight};
    }
    Chunk& wanted = chunks_[index];
    if (withPrefix && wanted.prefix.empty()) {
        const size_t begin = index * kChunk, end = std::min(entries_, begin + kChunk);
        wanted.prefix.resize(end - begin);
        Sums sum;
        for (size_t i = begin; i < end; ++i) {
            wanted.prefix[i - begin] = sum;
            const Sums e = entry(i);
            sum.weightedFrequency += e.weightedFrequency;
            sum.weight += e.weight;
        }
    }
    return wanted;
}

TrackIntegral::Sums TrackIntegral::upTo(size_t i) const {
    if (i == entries_) {
        // The end of the last chunk: its base and its total.
        const Chunk& last = chunk(chunks_.size() - 1, true);
        const Sums e = entry(i - 1), before = last.prefix.back();
        return {last.base.weightedFrequency + before.weightedFrequency + e.weightedFrequency,
                last.base.weight + before.weight + e.weight};
    }
    const Chunk& holding = chunk(i / kChunk, true);
    const Sums& inside = holding.prefix[i % kChunk];
    return {holding.base.weightedFrequency + inside.weightedFrequency, holding.base.weight + inside.weight};
}

// Entry i holds over [i - 1/2, i + 1/2) in working samples; outside the
// track the nearest entry goes on.
TrackIntegral::Sums TrackIntegral::at(double time) const {
    const double position = (time - firstTime_) * rate_ + 0.5;
    if (entries_ == 0) return {0, 0};
    if (position <= 0) {
        const Sums first = entry(0), start = upTo(0);
        return {start.weightedFrequency + position * first.weightedFrequency, start.weight + position * first.weight};
    }
    if (position >= double(entries_)) {
        const Sums last = entry(entries_ - 1), end = upTo(entries_);
        const double beyond = position - double(entries_);
        return {end.weightedFrequency + beyond * last.weightedFrequency, end.weight + beyond * last.weight};
    }
    const auto index = size_t(position);
    const double part = position - double(index);
    const Sums inside = entry(index), before = upTo(index);
    return {before.weightedFrequency + part * inside.weightedFrequency, before.weight + part * inside.weight};
}

double TrackIntegral::mean(double from, double to) const {
    if (to - from < 1e-7) {
        const double centre = (from + to) / 2;
        from = centre - 0.5e-7;
        to = centre + 0.5e-7;
    }
    const Sums a = at(from), b = at(to);
    const double weight = b.weight - a.weight;
    return weight > 0 ? (b.weightedFrequency - a.weightedFrequency) / weight : 0;
}
