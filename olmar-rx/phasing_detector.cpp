#include "phasing_detector.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "track_tools.h"

namespace {

struct Pulse {
    double rise = 0, fall = 0;  // seconds
    double centre() const { return (rise + fall) / 2; }
    double width() const { return fall - rise; }
};

// White runs of the track between from and to, with their edges at the
// crossing of the middle, found with hysteresis on a lightly smoothed track.
std::vector<Pulse> whiteRuns(const FrequencyTrack& track, const PhasingSearch& search) {
    std::vector<Pulse> runs;
    // Times before the track are clamped to zero before the conversion, since a negative double
    // has no defined value as size_t.
    const auto first = size_t(std::max(0.0, (search.from - track.firstTime) * track.rate));
    const auto last = std::min(track.frequency.size(), size_t(std::max(0.0, (search.to - track.firstTime) * track.rate)));
    if (last <= first + 2) return runs;
    const std::vector<float> smooth = movingAverage(std::span(track.frequency).subspan(first, last - first),
                                                    size_t(track.rate / 1000) + 1);
    // With a middle of 1900 Hz and a swing of 800 Hz, white begins above 2060 and black below
    // 1740; in between the side stays as it was, so noise around the middle makes no extra edges.
    const auto middle = float(search.middle), hysteresis = float(0.2 * search.swing);
    // Walks back from the sample that passed the threshold to where the track crossed the middle,
    // then interpolates. With 1860 Hz before and 1940 Hz after a middle of 1900, the edge lies
    // halfway between the two samples. The divisor is never zero, as the two lie on different
    // sides of the middle.
    auto crossing = [&](size_t i) {
        size_t j = i;
        while (j > 0 && (smooth[j - 1] > middle) == (smooth[i] > middle)) --j;
        double at = double(j);
        if (j > 0) at = double(j - 1) + (middle - smooth[j - 1]) / (smooth[j] - smooth[j - 1]);
        return track.firstTime + (double(first) + at) / track.rate;
    };
    // 1 is white, -1 black, 0 not known yet. Only a run with both edges inside the search is kept;
    // one still white at the end is dropped.
    int side = 0;
    Pulse open;
    for (size_t i = 0; i < smooth.size(); ++i) {
        const int now = smooth[i] > middle + hysteresis ? 1 : smooth[i] < middle - hysteresis ? -1 : 0;
        if (now == 0 || now == side) continue;
        if (now == 1 && side == -1) open.rise = crossing(i);
        if (now == -1 && side == 1 && open.rise > 0) {
            open.fall = crossing(i);
            runs.push_back(open);
        }
        if (now == 1 && side == 0) open.rise = 0;  // white from the start of the search: no rising edge
        side = now;
    }
    return runs;
}

// The spacing that most pulses share with their successor.
double commonSpacing(const std::vector<Pulse>& pulses, const PhasingSearch& search) {
    std::vector<double> spacings;
    for (size_t i = 1; i < pulses.size() && spacings.size() < 4000; ++i) {
        const double d = pulses[i].centre() - pulses[i - 1].centre();
        if (d >= search.minimumPeriod * 0.99 && d <= search.maximumPeriod * 1.01) spacings.push_back(d);
    }
    double best = 0;
    size_t bestCount = 0;
    std::sort(spacings.begin(), spacings.end());
    size_t lo = 0;
    for (size_t hi = 0; hi < spacings.size(); ++hi) {
        while (spacings[hi] - spacings[lo] > 0.005 * spacings[hi]) ++lo;
        if (hi - lo + 1 > bestCount) {
            bestCount = hi - lo + 1;
            best = spacings[(lo + hi) / 2];
        }
    }
    return best;
}

struct LineFit {
    double start = 0, period = 0, residual = 0;
};

// Least squares for t = start + k * period, with the root mean square error as residual. Points
// (0, 10.0), (1, 10.5), (3, 11.5) give start 10.0 and period 0.5: the gap at k = 2 does no harm
// because the index counts it. The list must not be empty.
LineFit fitLine(const std::vector<std::pair<int, double>>& points) {
    double n = double(points.size()), sk = 0, st = 0, skk = 0, skt = 0;
    for (auto [k, t] : points) {
        sk += k;
        st += t;
        skk += double(k) * k;
        skt += k * t;
    }
    LineFit fit;
    const double denominator = n * skk - sk * sk;
    fit.period = denominator != 0 ? (n * skt - sk * st) / denominator : 0;
    fit.start = (st - fit.period * sk) / n;
    double squares = 0;
    for (auto [k, t] : points) squares += std::pow(t - fit.start - k * fit.period, 2);
    fit.residual = std::sqrt(squares / n);
    return fit;
}

// Appends the track's values between two times.
void collect(const FrequencyTrack& track, double from, double to, std::vector<float>& values) {
    const auto a = size_t(std::max(0.0, (from - track.firstTime) * track.rate));
    const auto b = std::min(track.frequency.size(), size_t(std::max(0.0, (to - track.firstTime) * track.rate)));
    for (size_t i = a; i < b; ++i) values.push_back(track.frequency[i]);
}

// Reorders the caller's values. An even count gives the upper of the two middle ones, an empty
// list 0.
float median(std::vector<float>& values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}


// A phasing line is black after its pulse. A picture line of the NOAA
// form begins with the same white as a phasing line; unless its picture is
// black, the rest of it is not. The entries above the middle are counted
// once for the whole search, so that any stretch is told at once.
class WhiteCount {
public:
    WhiteCount(const FrequencyTrack& track, const PhasingSearch& search)
        : track_(track), first_(indexOf(search.from)), last_(std::max(first_, indexOf(search.to))) {
        sums_.reserve(last_ - first_ + 1);
        sums_.push_back(0);
        for (size_t i = first_; i < last_; ++i) sums_.push_back(sums_.back() + (track.frequency[i] > search.middle));
    }
    // At most a tenth of the stretch, less a tenth at each end, is white.
    bool blackBetween(double from, double to) const {
        const double margin = 0.1 * (to - from);
        const size_t a = inWindow(from + margin), b = std::max(a, inWindow(to - margin));
        return size_t(sums_[b] - sums_[a]) * 10 <= b - a;
    }

private:
    size_t indexOf(double time) const {
        return std::min(track_.frequency.size(), size_t(std::max(0.0, (time - track_.firstTime) * track_.rate)));
    }
    size_t inWindow(double time) const { return std::clamp(indexOf(time), first_, last_) - first_; }
    const FrequencyTrack& track_;
    size_t first_, last_;
    std::vector<uint32_t> sums_;
};

// The first chain of pulses one period apart whose widths suit a phasing
// pulse and between which lies only black (a pulse lost in a fade may be
// missing, a click of noise is no white).
std::optional<Phasing> chainAt(const FrequencyTrack& track, const std::vector<Pulse>& pulses, const WhiteCount& whiteCount,
                               double spacing, const PhasingSearch& search) {
    auto suits = [&](const Pulse& p) { return p.width() >= 0.015 * spacing && p.width() <= 0.16 * spacing; };
    auto click = [&](const Pulse& p) { return p.width() < 0.008 * spacing; };
    auto blackAfter = [&](const Pulse& p) { return whiteCount.blackBetween(p.fall, p.rise + spacing); };
    for (size_t begin = 0; begin < pulses.size(); ++begin) {
        if (!suits(pulses[begin]) || !blackAfter(pulses[begin])) continue;
        std::vector<std::pair<int, double>> points{{0, pulses[begin].centre()}};
        std::vector<size_t> used{begin};
        double period = spacing;
        for (size_t j = begin + 1; j < pulses.size(); ++j) {
            if (click(pulses[j])) continue;
            const double since = pulses[j].centre() - points.back().second;
            const double steps = std::round(since / period);
            const double off = std::abs(since - steps * period);
            if (since > 3.5 * period || steps < 1 || off > 0.05 * period) break;  // white inside a line
            if (off > 0.01 * period || !suits(pulses[j])) continue;  // a pulse disturbed by noise
            if (!blackAfter(pulses[j])) break;
            points.emplace_back(points.back().first + int(steps), pulses[j].centre());
            used.push_back(j);
            if (points.size() >= 3) period = fitLine(points).period;
        }
        // Most line starts of the chain hold their pulse: a chain at half
        // the period, every other pulse missing, is a harmonic.
        if (points.size() < size_t(search.minimumPulses) || 10 * points.size() < 7 * size_t(points.back().first + 1)) {
            begin = used.back();
            continue;
        }

        // Fit, drop pulses far off the line (a disturbed edge), fit again.
        LineFit fit = fitLine(points);
        std::vector<std::pair<int, double>> kept;
        const double allowed = std::max(4 * fit.residual, 0.2e-3);
        for (auto point : points)
            if (std::abs(point.second - fit.start - point.first * fit.period) <= allowed) kept.push_back(point);
        if (kept.size() >= size_t(search.minimumPulses) && kept.size() < points.size()) fit = fitLine(kept);

        Phasing phasing;
        phasing.firstBoundary = fit.start;
        phasing.linePeriod = fit.period;
        phasing.lastIndex = points.back().first;
        phasing.pulses = int(kept.size());
        phasing.residual = fit.residual;
        double widths = 0;
        std::vector<float> white, black;
        for (size_t u : used) {
            const Pulse& p = pulses[u];
            widths += p.width();
            collect(track, p.rise + 0.25 * p.width(), p.fall - 0.25 * p.width(), white);
            collect(track, p.fall + 0.25 * fit.period, p.fall + 0.6 * fit.period, black);
        }
        phasing.pulseWidth = widths / double(used.size()) / fit.period;
        phasing.white = median(white);
        phasing.black = median(black);
        // Phasing lines are black between the pulses; picture content with a
        // bright stripe down it repeats every line too, but is not.
        if (phasing.white - phasing.black < 0.6 * search.swing) {
            begin = used.back();
            continue;
        }
        return phasing;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Phasing> findPhasing(const FrequencyTrack& track, const PhasingSearch& search) {
    const std::vector<Pulse> pulses = whiteRuns(track, search);
    if (pulses.size() < size_t(search.minimumPulses)) return std::nullopt;
    const WhiteCount white(track, search);
    std::vector<double> periods = search.periods;
    if (search.trySpacing) periods.push_back(commonSpacing(pulses, search));
    // The phasing that begins first; of two at one place, the rate tried first.
    std::optional<Phasing> best;
    for (double period : periods) {
        if (period <= 0) continue;
        std::optional<Phasing> phasing = chainAt(track, pulses, white, period, search);
        if (phasing && (!best || phasing->firstBoundary < best->firstBoundary - 0.5 * best->linePeriod)) best = phasing;
    }
    return best;
}

bool isOurPulse(const Phasing& phasing) { return phasing.pulseWidth > 0.065; }

double pictureStart(const Phasing& phasing, PhasingKind kind) {
    const double last = phasing.firstBoundary + phasing.lastIndex * phasing.linePeriod;
    switch (kind) {
        case PhasingKind::ours: return last + 2 * phasing.linePeriod;
        case PhasingKind::centred: return last + phasing.linePeriod;
        case PhasingKind::leading: break;
    }
    return last + (1 + phasing.pulseWidth / 2) * phasing.linePeriod;
}
