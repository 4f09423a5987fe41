#include "terminal_preview.h"

#include <algorithm>

namespace {

// The 24 greys of the 256-colour palette (232..255), black and white at the ends.
int greyColour(int level) { return level <= 1 ? 16 : level >= 62 ? 231 : 232 + (level * 23 + 31) / 63; }

int meanLevel(const ReceivedPicture& picture, int x0, int x1, int y0, int y1) {
    long sum = 0, count = 0;
    for (int y = y0; y < std::max(y1, y0 + 1) && y < picture.lines; ++y)
        for (int x = x0; x < std::max(x1, x0 + 1) && x < picture.width; ++x) {
            sum += picture.levels[size_t(y) * size_t(picture.width) + size_t(x)];
            ++count;
        }
    return count ? int(sum / count) : 0;
}

}  // namespace

std::string previewText(const ReceivedPicture& picture, int columns, int rows) {
    std::string text;
    if (picture.width < 1 || picture.lines < 1 || columns < 1 || rows < 1) return text;
    // Cells are about twice as high as wide: one cell holds two rows of
    // square pixels; the picture keeps its proportions.
    const double scale = std::max(double(picture.width) / columns, double(picture.lines) / (2.0 * rows));
    const int width = std::max(1, int(picture.width / scale)), height = std::max(1, int(picture.lines / scale / 2));
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const int x0 = int(column * scale), x1 = int((column + 1) * scale);
            const int top = meanLevel(picture, x0, x1, int(2 * row * scale), int((2 * row + 1) * scale));
            const int bottom = meanLevel(picture, x0, x1, int((2 * row + 1) * scale), int((2 * row + 2) * scale));
            text += "\x1b[38;5;" + std::to_string(greyColour(top)) + ";48;5;" + std::to_string(greyColour(bottom)) +
                    "m\u2580";
        }
        text += "\x1b[0m\n";
    }
    return text;
}
