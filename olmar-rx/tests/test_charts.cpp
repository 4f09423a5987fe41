#include "test_charts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr uint8_t kBlack = 0, kWhite = 63;

bool onCleanChart(int x, int y, int width, int lines) {
    const double u = double(x) / width, v = double(y) / lines;
    // A coast line: a wavy curve two pixels thick across the chart.
    const double coast = lines * (0.55 + 0.2 * std::sin(6.3 * u) + 0.05 * std::sin(31 * u));
    if (std::abs(y - coast) < 1.5) return true;
    // A solid block in the upper left quarter.
    if (u > 0.12 && u < 0.2 && v > 0.15 && v < 0.35) return true;
    // A diagonal from the top left to the bottom right, three pixels wide.
    if (std::abs(x - (0.1 + 0.8 * v) * width) < 1.5) return true;
    // A row of label blocks of uneven widths.
    if (v > 0.8 && v < 0.86) {
        const int cell = x / (width / 40 + 1);
        return u > 0.3 && u < 0.9 && (cell * 7 % 5) < 2;
    }
    return false;
}

bool onFrame(int x, int y, int width, int lines) {
    const int side = 20, top = std::min(20, lines / 10);
    const auto near = [](int p, int at) { return p >= at && p < at + 3; };
    const bool across = y >= top && y < lines - top;
    const bool along = x >= side && x < width - side;
    return (across && (near(x, side) || near(x, width - side - 3))) ||
           (along && (near(y, top) || near(y, lines - top - 3)));
}

}  // namespace

ReceivedPicture chart(ChartKind kind, int width, int lines) {
    return makePicture(width, lines, [=](int x, int y) -> uint8_t {
        if (kind == ChartKind::stripes) {
            const double v = double(y) / lines;
            if ((v > 0.05 && v < 0.12) || (v > 0.9 && v < 0.96)) return (x * 16 / width) % 2 ? kWhite : kBlack;
        }
        if (kind != ChartKind::clean && onFrame(x, y, width, lines)) return kBlack;
        if (kind == ChartKind::grid && (x % (width / 16) < 2 || y % (lines / 8) == 0)) return kBlack;
        return onCleanChart(x, y, width, lines) ? kBlack : kWhite;
    });
}
