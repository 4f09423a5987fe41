// make_testchart: draws the project's GIF87a test chart, 800 x 600 pixels
// in 64 greys: grey wedges in 64 and 16 steps, a smooth ramp, line groups
// of several widths, diagonals, a shaded disc and lettering.
//
//   make_testchart samples/testchart.gif
#include <gif_lib.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kGreys = 64;
// Pixel values are indexes into the 64-entry palette that writeGif builds, so white is 63, not
// 255.
constexpr uint8_t kWhite = kGreys - 1;
constexpr uint8_t kBlack = 0;

// Holds the picture as one byte per pixel, row after row without padding, so that a row can be
// handed to giflib as it stands.
class Canvas {
public:
    Canvas() : pixels_(static_cast<size_t>(kWidth) * kHeight, kWhite) {}
    // Points outside the picture are dropped, so shapes and text may run over an edge without
    // harming neighbouring rows.
    void put(int x, int y, uint8_t grey) {
        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) pixels_[static_cast<size_t>(y) * kWidth + x] = grey;
    }
    void fill(int x0, int y0, int width, int height, uint8_t grey) {
        for (int y = y0; y < y0 + height; ++y)
            for (int x = x0; x < x0 + width; ++x) put(x, y, grey);
    }
    // Unlike put, this does not check y, which must lie in 0 to 599. The pointer gives kWidth
    // writable bytes and is good only as long as the canvas.
    uint8_t* row(int y) { return pixels_.data() + static_cast<size_t>(y) * kWidth; }

private:
    std::vector<uint8_t> pixels_;
};

// A 5 x 7 font for the chart's lettering: each glyph is seven rows of five
// bits, the leftmost pixel in bit 4.
struct Glyph {
    char letter;
    std::array<uint8_t, 7> rows;
};
// Only these characters can be drawn; a new caption may need new glyphs, because drawText passes
// over a character it does not find.
constexpr Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}}, {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}}, {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}}, {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
};

// Each character advances x by six columns, five for the glyph and one blank, whether or not the
// font has it; that is how a space leaves its gap. At scale 4 the 16 characters of the title take
// 384 pixels, from x = 40 to 424.
void drawText(Canvas& canvas, int x, int y, const char* text, int scale, uint8_t grey) {
    for (; *text; ++text, x += 6 * scale) {
        for (const Glyph& glyph : kFont) {
            if (glyph.letter != *text) continue;
            // The mask 0x10 moves right with the column: a row of 0x10 sets only the leftmost
            // pixel, 0x1F all five. Each set bit becomes a square of scale by scale pixels.
            for (int row = 0; row < 7; ++row)
                for (int column = 0; column < 5; ++column)
                    if (glyph.rows[row] & (0x10 >> column))
                        canvas.fill(x + column * scale, y + row * scale, scale, scale, grey);
        }
    }
}

// Later shapes paint over earlier ones. The Samples test repeats the position and step width of
// the 64-step wedge, so moving the wedge means changing that test too.
void drawChart(Canvas& canvas) {
    // Frame.
    canvas.fill(0, 0, kWidth, 4, kBlack);
    canvas.fill(0, kHeight - 4, kWidth, 4, kBlack);
    canvas.fill(0, 0, 4, kHeight, kBlack);
    canvas.fill(kWidth - 4, 0, 4, kHeight, kBlack);

    drawText(canvas, 40, 20, "OLMAR TEST CHART", 4, kBlack);
    drawText(canvas, 520, 28, "800 X 600", 3, kBlack);
    drawText(canvas, 520, 52, "64 GREYS", 3, kBlack);

    // 64-step wedge, 12 pixels a step, and a 16-step wedge below it.
    for (int step = 0; step < 64; ++step) canvas.fill(16 + step * 12, 90, 12, 60, static_cast<uint8_t>(step));
    for (int step = 0; step < 16; ++step) {
        // The 16 steps are spread over the whole range by whole-number division: step 1 gives 4,
        // step 14 gives 58 and step 15 exactly 63. Sixteen steps of 48 pixels are as wide as 64
        // steps of 12.
        canvas.fill(16 + step * 48, 160, 48, 60, static_cast<uint8_t>(step * 63 / 15));
        char label[4];
        std::snprintf(label, sizeof label, "%d", step);
        drawText(canvas, 16 + step * 48 + 14, 226, label, 2, kBlack);
    }
    // A smooth ramp from black to white.
    for (int x = 16; x < 784; ++x) canvas.fill(x, 250, 1, 30, static_cast<uint8_t>((x - 16) * 64 / 768));

    // Vertical line groups of widths 1, 2, 3, 4 and 6 pixels.
    int x = 16;
    // Gaps are as wide as the lines, so a group takes ten line widths, plus 16 before the next.
    // The groups start at x = 16, 42, 78, 124 and 180, and the last line ends before x = 234,
    // clear of the horizontal groups at 300.
    for (int width : {1, 2, 3, 4, 6}) {
        for (int line = 0; line < 5; ++line, x += 2 * width) canvas.fill(x, 300, width, 120, kBlack);
        x += 16;
    }
    // Horizontal line groups beside them.
    int y = 300;
    for (int height : {1, 2, 3, 4}) {
        for (int line = 0; line < 4; ++line, y += 2 * height) canvas.fill(300, y, 180, height, kBlack);
        y += 6;
    }
    // Diagonals and a crosshair.
    for (int d = 0; d < 120; ++d) {
        canvas.put(500 + d, 300 + d, kBlack);
        canvas.put(500 + d, 419 - d, kBlack);
        // Halving d gives a flatter line with two pixels in each row, ending at (759, 359).
        canvas.put(640 + d, 300 + d / 2, kBlack);
    }
    canvas.fill(560, 300, 1, 120, kBlack);
    canvas.fill(500, 360, 120, 1, kBlack);

    // A shaded disc: a picture-like area with soft gradients.
    for (int py = 440; py < 590; ++py)
        for (int px = 16; px < 784; ++px) {
            // Scaling by 300 and 70 makes the disc an ellipse around (400, 515); r is 1 on its
            // edge, at x = 100 and 700.
            const double dx = (px - 400) / 300.0, dy = (py - 515) / 70.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            // Both factors stay within 0 to 1, so the grey stays within 0 to 63 and fits the
            // palette. The centre gives 63 and the edge 0; halfway out to the side the cosine is
            // near -1, which makes a dark band there.
            if (r <= 1.0) canvas.put(px, py, static_cast<uint8_t>(std::lround(63.0 * (1.0 - r) * (0.5 + 0.5 * std::cos(dx * 6.0)))));
        }
}

// After the first failure ok skips the remaining steps, but the file is still closed and the
// colour map freed. A failed run can leave an incomplete file behind.
bool writeGif(const char* path, Canvas& canvas) {
    int error = 0;
    // The false lets an existing file of that name be overwritten.
    GifFileType* gif = EGifOpenFileName(path, false, &error);
    if (!gif) return false;
    EGifSetGifVersion(gif, false);  // GIF87a: the chart carries no extension
    std::array<GifColorType, kGreys> greys;
    for (int i = 0; i < kGreys; ++i) {
        // Spreads 0 to 63 over 0 to 255: 1 becomes 4 and 62 becomes 250. The upper six bits of the
        // result are the index again.
        auto v = static_cast<GifByteType>(i * 255 / 63);
        greys[i] = {v, v, v};
    }
    ColorMapObject* map = GifMakeMapObject(kGreys, greys.data());
    // The map goes in as the global one; the image descriptor's null map makes the picture use it.
    bool ok = map && EGifPutScreenDesc(gif, kWidth, kHeight, 6, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < kHeight; ++y) ok = EGifPutLine(gif, canvas.row(y), kWidth) == GIF_OK;
    // Closing still writes the end of the file, so its failure counts as a failure to write.
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    GifFreeMapObject(map);
    return ok;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_testchart OUTPUT.gif\n");
        return 2;
    }
    Canvas canvas;
    drawChart(canvas);
    if (!writeGif(argv[1], canvas)) {
        std::fprintf(stderr, "make_testchart: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
