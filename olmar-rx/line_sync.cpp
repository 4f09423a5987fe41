#include "line_sync.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "track_tools.h"

namespace {

constexpr int kMostLines = 240;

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

// The circular shift (in bins, sub-bin) that best lays b over a.
double bestShift(const std::vector<double>& a, const std::vector<double>& b, int reach) {
    const int n = int(a.size());
    double meanA = 0, meanB = 0;
    for (int i = 0; i < n; ++i) {
        meanA += a[size_t(i)];
        meanB += b[size_t(i)];
    }
    meanA /= n;
    meanB /= n;
    std::vector<double> score(size_t(2 * reach + 1));
    for (int s = -reach; s <= reach; ++s) {
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += (a[size_t(i)] - meanA) * (b[size_t(((i + s) % n + n) % n)] - meanB);
        score[size_t(s + reach)] = sum;
    }
    const auto best = int(std::max_element(score.begin(), score.end()) - score.begin());
    if (best == 0 || best == 2 * reach) return best - reach;
    const double l = score[size_t(best - 1)], c = score[size_t(best)], r = score[size_t(best + 1)];
    const double curvature = l - 2 * c + r;
    return best - reach + (curvature < 0 ? 0.5 * (l - r) / curvature : 0);
}

// The correlation coefficient of b laid over a at the best circular shift
// within reach.
double bestLikeness(const std::vector<double>& a, const std::vector<double>& b, int reach) {
    const int n = int(a.size());
    double meanA = 0, meanB = 0;
    for (int i = 0; i < n; ++i) {
        meanA += a[size_t(i)];
        meanB += b[size_t(i)];
    }
    meanA /= n;
    meanB /= n;
    double varianceA = 0, varianceB = 0;
    for (int i = 0; i < n; ++i) {
        varianceA += (a[size_t(i)] - meanA) * (a[size_t(i)] - meanA);
        varianceB += (b[size_t(i)] - meanB) * (b[size_t(i)] - meanB);
    }
    // Lines of one level throughout (a blank carrier) are alike, but no picture.
    if (varianceA < n || varianceB < n) return 0;
    double best = -1;
    for (int s = -reach; s <= reach; ++s) {
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += (a[size_t(i)] - meanA) * (b[size_t(((i + s) % n + n) % n)] - meanB);
        best = std::max(best, sum / std::sqrt(varianceA * varianceB));
    }
    return best;
}

// Where the line starts, in columns, given the seam (the last column of a
// line). Where white lies on one side of the seam in every line (the
// picture's margins, or the NOAA form's white at each line start), the
// seam is only the edge of that white: the line start is the middle of it,
// which is where a chart with even margins starts its lines.
double lineStartAtSeam(const std::vector<std::vector<double>>& rows, int seam) {
    const int columns = int(rows[0].size());
    std::vector<double> all;
    for (const auto& row : rows) all.insert(all.end(), row.begin(), row.end());
    std::sort(all.begin(), all.end());
    const double white = all[all.size() * 98 / 100], black = all[all.size() * 2 / 100];
    const double nearWhite = white - 0.1 * (white - black);
    auto whiteColumn = [&](int x) {
        if (x < 0 || x >= columns) return false;
        size_t count = 0;
        for (const auto& row : rows) count += row[size_t(x)] >= nearWhite;
        return count * 10 >= rows.size() * 9;
    };
    int first = seam + 1, last = seam;  // the white columns after the seam
    while (last + 1 < columns && whiteColumn(last + 1)) ++last;
    if (last < first) {  // else before it
        last = seam;
        first = seam + 1;
        while (first > 0 && whiteColumn(first - 1)) --first;
    }
    if (last < first) return seam + 1;
    return (first + last + 1) / 2.0;
}

}  // namespace

double lineLikeness(const FrequencyTrack& track, double from, double to, double period) {
    constexpr int kColumns = 256, kPairs = 40, kReach = 6;
    const int lines = std::min(kPairs + 1, int((to - from) / period));
    if (lines < 4) return -1;
    const TrackIntegral integral(track);
    const auto rows = binLines(integral, from, period, lines, kColumns);
    double sum = 0;
    for (int y = 0; y + 1 < lines; ++y) sum += bestLikeness(rows[size_t(y)], rows[size_t(y + 1)], kReach);
    return sum / (lines - 1);
}

std::optional<double> linePeriodOfPicture(const FrequencyTrack& track, double from, double to,
                                          std::span<const double> periods) {
    double best = -1, bestPeriod = 0;
    std::vector<std::pair<double, double>> scored;
    for (double period : periods) {
        const double likeness = lineLikeness(track, from, to, period);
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
    const TrackIntegral integral(track);
    double period = nominalPeriod;
    const int lines = std::min(kMostLines, int((to - from) / period) - 1);
    if (lines < 8) return std::nullopt;

    // The drift between lines `lag` apart, twice: a short lag first, which
    // a large clock error cannot move beyond the reach, then a long one
    // from the first look's period, whose drift measures to a few ppm.
    constexpr int kColumns = 512;
    for (const int lag : {std::max(1, std::min(10, lines / 4)), std::max(1, std::min(100, lines / 2))}) {
        const auto rows = binLines(integral, from, period, lines, kColumns);
        std::vector<double> shifts;
        for (int y = 0; y + lag < lines; ++y) shifts.push_back(bestShift(rows[size_t(y)], rows[size_t(y + lag)], 24));
        std::nth_element(shifts.begin(), shifts.begin() + std::ptrdiff_t(shifts.size() / 2), shifts.end());
        const double perLine = shifts[shifts.size() / 2] / lag;  // bins a line moves on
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
    sync.start = from + lineStartAtSeam(rows, seam) * period / kSeamColumns;
    return sync;
}
