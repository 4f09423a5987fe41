#include "line_sync.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "track_tools.h"

namespace {

// The most lines the line period and start are measured over.
constexpr int kLinesLookedAt = 240;
// A line of steady carrier varies by less than this part of the picture's range.
constexpr double kSteadyPart = 0.05;

// Lines of `columns` bins each, the mean frequency over every bin.
std::vector<std::vector<double>> binLines(const TrackIntegral& integral, double start, double period, int lines,
                                          int columns) {
    std::vector<std::vector<double>> rows(static_cast<size_t>(lines), std::vector<double>(static_cast<size_t>(columns)));
    const double bin = period / columns;
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < columns; ++x) {
            const double at = start + y * period + x * bin;
            rows[size_t(y)][size_t(x)] = integral.mean(at, at + bin);
        }
    return rows;
}

struct Spread {
    double mean = 0, variance = 0;  // variance summed over the bins
};

Spread spreadOf(const std::vector<double>& row) {
    Spread s;
    for (double v : row) s.mean += v;
    s.mean /= double(row.size());
    for (double v : row) s.variance += (v - s.mean) * (v - s.mean);
    return s;
}

// The correlation coefficient of b laid over a at each circular shift
// from -reach to reach bins; nothing for lines of one level (a blank
// carrier is alike line after line, but no picture).
std::optional<std::vector<double>> shiftLikeness(const std::vector<double>& a, const std::vector<double>& b, int reach) {
    const int n = int(a.size());
    const Spread sa = spreadOf(a), sb = spreadOf(b);
    if (sa.variance < n || sb.variance < n) return std::nullopt;
    const double scale = 1 / std::sqrt(sa.variance * sb.variance);
    std::vector<double> likeness(size_t(2 * reach + 1));
    for (int s = -reach; s <= reach; ++s) {
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += (a[size_t(i)] - sa.mean) * (b[size_t(((i + s) % n + n) % n)] - sb.mean);
        likeness[size_t(s + reach)] = sum * scale;
    }
    return likeness;
}

// The shift (in bins, sub-bin) at which scores, one per shift from
// -reach, peak.
double peakShift(const std::vector<double>& score, int reach) {
    const auto best = int(std::max_element(score.begin(), score.end()) - score.begin());
    if (best == 0 || best == 2 * reach) return best - reach;
    const double l = score[size_t(best - 1)], c = score[size_t(best)], r = score[size_t(best + 1)];
    const double curvature = l - 2 * c + r;
    return best - reach + (curvature < 0 ? 0.5 * (l - r) / curvature : 0);
}

// The middle of the widest band of blank columns (white in every line of
// picture but one that noise disturbed), in columns, when there is one: a chart's margins, with the
// frame's lines beside them, or the NOAA form's white at each line start.
// Inside it the seam cannot be seen; a chart with even margins starts its
// lines in its middle.
std::optional<double> middleOfMargin(const std::vector<std::vector<double>>& rows) {
    const int columns = int(rows[0].size());
    std::vector<double> all;
    for (const auto& row : rows) all.insert(all.end(), row.begin(), row.end());
    std::sort(all.begin(), all.end());
    const double white = all[all.size() * 98 / 100], black = all[all.size() * 2 / 100];
    const double nearWhite = white - 0.2 * (white - black);
    // Lines of one level (white or black carrier) tell nothing.
    std::vector<const std::vector<double>*> picture;
    for (const auto& row : rows)
        if (*std::max_element(row.begin(), row.end()) - *std::min_element(row.begin(), row.end()) > 0.2 * (white - black))
            picture.push_back(&row);
    std::vector<bool> blank(static_cast<size_t>(columns));
    for (int x = 0; x < columns; ++x) {
        size_t count = 0;
        for (const auto* row : picture) count += (*row)[size_t(x)] >= nearWhite;
        blank[size_t(x)] = !picture.empty() && count + 1 >= picture.size();
    }
    // The runs, circularly: a run may go on across the end of the line.
    int bestFirst = 0, bestLength = 0;
    for (int x = 0; x < columns; ++x) {
        if (!blank[size_t(x)] || blank[size_t((x + columns - 1) % columns)]) continue;
        int length = 0;
        while (length < columns && blank[size_t((x + length) % columns)]) ++length;
        if (length > bestLength) {
            bestFirst = x;
            bestLength = length;
        }
    }
    // A margin is a few hundredths of the line; a blank picture has none.
    if (bestLength < 2 || bestLength > columns / 4) return std::nullopt;
    return std::fmod(bestFirst + bestLength / 2.0, double(columns));
}

// The middle of the narrowest gap between two vertical lines of the
// picture (columns dark in most lines), when that gap is a few hundredths
// of the line and clearly the narrowest: the frame of a chart, its two
// sides close together across the line start. A grid, whose gaps are all
// alike, says nothing.
std::optional<double> middleOfFrame(const std::vector<std::vector<double>>& rows) {
    const int columns = int(rows[0].size());
    std::vector<double> all;
    for (const auto& row : rows) all.insert(all.end(), row.begin(), row.end());
    std::sort(all.begin(), all.end());
    const double middle = (all[all.size() * 98 / 100] + all[all.size() * 2 / 100]) / 2;
    std::vector<bool> dark(static_cast<size_t>(columns));
    for (int x = 0; x < columns; ++x) {
        size_t count = 0;
        for (const auto& row : rows) count += row[size_t(x)] < middle;
        dark[size_t(x)] = count * 10 >= rows.size() * 8;
    }
    // The vertical lines as runs of dark columns, by their first and last column.
    std::vector<std::pair<int, int>> lines;
    for (int x = 0; x < columns; ++x) {
        if (!dark[size_t(x)] || dark[size_t((x + columns - 1) % columns)]) continue;
        int last = x;
        while (dark[size_t((last + 1) % columns)] && last - x < columns) ++last;
        lines.emplace_back(x, last);
    }
    if (lines.size() < 2 || lines.size() > 16) return std::nullopt;
    std::sort(lines.begin(), lines.end());
    double narrowest = columns, next = columns, at = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int gapFrom = lines[i].second + 1;
        const int gapTo = i + 1 < lines.size() ? lines[i + 1].first : lines[0].first + columns;
        const double gap = gapTo - gapFrom;
        if (gap < narrowest) {
            next = narrowest;
            narrowest = gap;
            at = gapFrom + gap / 2;
        } else {
            next = std::min(next, gap);
        }
    }
    if (narrowest > 0.1 * columns || next < 2 * narrowest) return std::nullopt;
    return std::fmod(at, double(columns));
}

// Lines looked at for their likeness: forty pairs of lines with a picture
// in them, among the first 120 lines (white carrier may come before the
// picture).
constexpr int kLikenessPairs = 40, kLikenessLines = 120;

// How much successive lines read at period resemble each other, from -1 to
// 1 (each pair laid over the other at its best small shift).
double lineLikeness(const TrackIntegral& integral, double from, double to, double period) {
    constexpr int kColumns = 256, kReach = 6;
    const int lines = std::min(kLikenessLines, int((to - from) / period));
    const auto rows = binLines(integral, from, period, std::max(lines, 0), kColumns);
    double sum = 0;
    int pairs = 0;
    for (int y = 0; y + 1 < lines && pairs < kLikenessPairs; ++y)
        if (const auto likeness = shiftLikeness(rows[size_t(y)], rows[size_t(y + 1)], kReach)) {
            sum += *std::max_element(likeness->begin(), likeness->end());
            ++pairs;
        }
    return pairs >= 8 ? sum / pairs : -1;
}

// Whole lines of steady carrier before the picture (a sender's white after
// its start tone): lines whose bins all lie within a small part of the
// picture's range. The line that holds the first bins of the picture may
// begin within the last of them, so that one is not counted.
int linesOfSteadyCarrier(const std::vector<std::vector<double>>& rows) {
    double lowest = 1e9, highest = -1e9;
    for (const std::vector<double>& row : rows)
        for (double v : row) {
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    const auto isSteady = [&](const std::vector<double>& row) {
        const auto [low, high] = std::minmax_element(row.begin(), row.end());
        return *high - *low <= kSteadyPart * (highest - lowest);
    };
    // The first line may still hold the end of the start tone.
    size_t lines = rows.size() > 1 && !isSteady(rows[0]) ? 1 : 0;
    const size_t runFrom = lines;
    while (lines < rows.size() / 2 && isSteady(rows[lines])) ++lines;
    return lines == runFrom ? 0 : int(lines) - 1;
}

}  // namespace

std::optional<double> linePeriodOfPicture(const FrequencyTrack& track, double from, double to,
                                          std::span<const double> periods) {
    if (periods.empty()) return std::nullopt;
    // One integral over the lines of the longest period serves them all.
    const double longest = *std::max_element(periods.begin(), periods.end());
    const TrackIntegral integral(track, from - longest, std::min(to, from + (kLikenessLines + 1) * longest));
    double best = -1, bestPeriod = 0;
    std::vector<std::pair<double, double>> scored;
    for (double period : periods) {
        const double likeness = lineLikeness(integral, from, to, period);
        scored.emplace_back(period, likeness);
        if (likeness > best) {
            best = likeness;
            bestPeriod = period;
        }
    }
    if (best < kLeastLineLikeness) return std::nullopt;
    for (bool shorter = true; shorter;) {
        shorter = false;
        for (auto [period, likeness] : scored)
            if (std::abs(2 * period - bestPeriod) < 0.01 * bestPeriod && likeness >= best - 0.05) {
                bestPeriod = period;
                best = likeness;
                shorter = true;
            }
    }
    return bestPeriod;
}

std::optional<LineSync> syncFromPicture(const FrequencyTrack& track, double from, double to, double nominalPeriod) {
    const TrackIntegral integral(track, from - nominalPeriod, std::min(to, from + (kLinesLookedAt + 2) * nominalPeriod));
    double period = nominalPeriod;
    const int lines = std::min(kLinesLookedAt, int((to - from) / period) - 1);
    if (lines < 8) return std::nullopt;

    // The drift between lines `lag` apart, twice: a short lag first, which
    // a large clock error cannot move beyond the reach, then a long one
    // from the first look's period, whose drift measures to a few ppm.
    constexpr int kColumns = 512;
    for (const int lag : {std::max(1, std::min(10, lines / 4)), std::max(1, std::min(100, lines / 2))}) {
        const auto rows = binLines(integral, from, period, lines, kColumns);
        // The likeness of all pairs summed at each shift: a chart's frame
        // and fixed lines agree on the drift, where single pairs may follow
        // a diagonal. Lines of one level (carrier before or after the
        // picture) show no drift.
        constexpr int kReach = 24;
        std::vector<double> total(2 * kReach + 1, 0.0);
        int pairs = 0;
        for (int y = 0; y + lag < lines; ++y)
            if (const auto likeness = shiftLikeness(rows[size_t(y)], rows[size_t(y + lag)], kReach)) {
                for (size_t s = 0; s < total.size(); ++s) total[s] += (*likeness)[s];
                ++pairs;
            }
        if (pairs == 0) return std::nullopt;
        const double perLine = peakShift(total, kReach) / lag;  // bins a line moves on
        period += perLine * period / kColumns;
    }

    // The seam: the column whose right neighbour (the next line's first
    // column, at the end) it differs from by the most varying amount. An
    // edge in the picture makes much the same difference line after line;
    // at the seam the end of one line meets the unrelated start of the next.
    // Columns of a 256th of the line average the demodulator's ripple away,
    // so the seam is found to within about a column.
    constexpr int kSeamColumns = 256;
    const auto rows = binLines(integral, from, period, lines, kSeamColumns);
    double strongest = -1;
    int seam = 0;
    for (int x = 0; x < kSeamColumns; ++x) {
        double sum = 0, squares = 0;
        const int n = lines - 1;
        for (int y = 0; y < n; ++y) {
            const double next = x + 1 < kSeamColumns ? rows[size_t(y)][size_t(x + 1)] : rows[size_t(y + 1)][0];
            const double difference = rows[size_t(y)][size_t(x)] - next;
            sum += difference;
            squares += difference * difference;
        }
        const double variance = squares / n - (sum / n) * (sum / n);
        if (variance > strongest) {
            strongest = variance;
            seam = x;
        }
    }
    LineSync sync;
    sync.period = period;
    // A chart's frame tells the line start best, its margins next, the seam last.
    constexpr int kFrameColumns = 1024;
    const std::optional<double> frame = middleOfFrame(binLines(integral, from, period, lines, kFrameColumns));
    const double start = frame ? *frame * kSeamColumns / kFrameColumns : middleOfMargin(rows).value_or(seam + 1);
    sync.start = from + (start / kSeamColumns + linesOfSteadyCarrier(rows)) * period;
    return sync;
}
