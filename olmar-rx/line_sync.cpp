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

}  // namespace

std::optional<LineSync> syncFromPicture(const FrequencyTrack& track, double from, double to, double nominalPeriod) {
    const TrackIntegral integral(track);
    double period = nominalPeriod;
    const int lines = std::min(kMostLines, int((to - from) / period) - 1);
    if (lines < 8) return std::nullopt;

    // The drift between lines `lag` apart, twice: the second look starts
    // from the first look's period.
    constexpr int kColumns = 512;
    const int lag = std::max(1, std::min(20, lines / 4));
    for (int pass = 0; pass < 2; ++pass) {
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
    sync.start = from + (seam + 1) * period / kSeamColumns;
    return sync;
}
