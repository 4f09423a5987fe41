#include "track_tools.h"

#include <algorithm>
#include <cmath>

namespace {

// At most `samples` of the values, evenly spread.
std::vector<float> levelSamples(std::span<const float> values, size_t samples) {
    const size_t step = std::max<size_t>(1, values.size() / samples);
    std::vector<float> picked;
    picked.reserve(values.size() / step + 1);
    for (size_t i = 0; i < values.size(); i += step) picked.push_back(values[i]);
    return picked;
}

size_t rankOf(size_t count, double p) { return std::min(count - 1, size_t(p * double(count - 1) + 0.5)); }

}  // namespace

float percentileOf(std::span<const float> values, double p) {
    if (values.empty()) return 0;
    std::vector<float> picked = levelSamples(values, kLevelSamples);
    const size_t index = rankOf(picked.size(), p);
    std::nth_element(picked.begin(), picked.begin() + std::ptrdiff_t(index), picked.end());
    return picked[index];
}

std::pair<float, float> percentilesOf(std::span<const float> values, double low, double high, size_t samples) {
    if (values.empty()) return {0, 0};
    std::vector<float> picked = levelSamples(values, samples);
    const size_t first = rankOf(picked.size(), low), second = rankOf(picked.size(), high);
    std::nth_element(picked.begin(), picked.begin() + std::ptrdiff_t(first), picked.end());
    // What lies above the first is all that the second can be among.
    if (second > first)
        std::nth_element(picked.begin() + std::ptrdiff_t(first) + 1, picked.begin() + std::ptrdiff_t(second), picked.end());
    return {picked[first], picked[second]};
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
        // An even width reaches one entry further back than ahead: width 4 covers i - 2 to i + 1.
        // The window holds at least entry i, so the division below never meets zero.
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

TrackIntegral::TrackIntegral(const FrequencyTrack& track)
    : TrackIntegral(track, track.firstTime, track.firstTime + double(track.frequency.size()) / track.rate) {}

TrackIntegral::TrackIntegral(const FrequencyTrack& track, double from, double to) { integrate(track, from, to); }

void TrackIntegral::integrate(const FrequencyTrack& track, double from, double to) {
    rate_ = track.rate;
    const size_t size = track.frequency.size();
    const auto first = std::min(size, size_t(std::max(0.0, std::floor((from - track.firstTime) * track.rate))));
    const auto last = std::clamp(size_t(std::max(0.0, std::ceil((to - track.firstTime) * track.rate)) + 1), first, size);
    firstTime_ = track.firstTime + double(first) / track.rate;
    sums_.resize(last - first + 1);
    Sums sum{0, 0};
    for (size_t i = first; i < last; ++i) {
        sums_[i - first] = sum;
        const double power = double(track.amplitude[i]) * track.amplitude[i] + 1e-20;
        sum.weightedFrequency += power * track.frequency[i];
        sum.weight += power;
    }
    sums_.back() = sum;
}

// Entry i holds over [i - 1/2, i + 1/2) in working samples; outside the
// track the nearest entry goes on.
TrackIntegral::Sums TrackIntegral::at(double time) const {
    // The half centres each entry on its own time: firstTime_ itself maps to 0.5, the middle of
    // entry 0.
    const double position = (time - firstTime_) * rate_ + 0.5;
    const size_t entries = sums_.size() - 1;
    if (entries == 0) return {0, 0};
    auto entry = [&](size_t i) {
        return Sums{sums_[i + 1].weightedFrequency - sums_[i].weightedFrequency, sums_[i + 1].weight - sums_[i].weight};
    };
    if (position <= 0) {
        const Sums first = entry(0);
        return {position * first.weightedFrequency, position * first.weight};
    }
    if (position >= double(entries)) {
        const Sums last = entry(entries - 1);
        const double beyond = position - double(entries);
        return {sums_.back().weightedFrequency + beyond * last.weightedFrequency, sums_.back().weight + beyond * last.weight};
    }
    const auto index = size_t(position);
    const double part = position - double(index);
    const Sums inside = entry(index);
    return {sums_[index].weightedFrequency + part * inside.weightedFrequency, sums_[index].weight + part * inside.weight};
}

double TrackIntegral::mean(double from, double to) const {
    // Also catches from >= to: such an interval becomes 1e-7 s around its centre.
    if (to - from < 1e-7) {
        const double centre = (from + to) / 2;
        from = centre - 0.5e-7;
        to = centre + 0.5e-7;
    }
    const Sums a = at(from), b = at(to);
    const double weight = b.weight - a.weight;
    return weight > 0 ? (b.weightedFrequency - a.weightedFrequency) / weight : 0;
}
