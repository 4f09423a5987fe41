// The terminal preview: half blocks in grey, the picture's proportions kept
// within the terminal's size.
#include <gtest/gtest.h>

#include <algorithm>

#include "rx_test_support.h"
#include "terminal_preview.h"

namespace {

size_t count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

TEST(TerminalPreview, fits_the_picture_into_the_terminal) {
    const ReceivedPicture picture = makePicture(80, 40, [](int x, int) -> uint8_t { return x < 40 ? 0 : 63; });
    const struct {
        int columns, rows;
        size_t cells, lines;
    } cases[] = {
        {80, 100, 80 * 20, 20},  // as wide as the terminal: 40 rows of pixels in 20 cells
        {40, 100, 40 * 10, 10},  // halved to fit the width
        {200, 5, 20 * 5, 5},     // the height decides
    };
    for (const auto& c : cases) {
        const std::string text = previewText(picture, c.columns, c.rows);
        EXPECT_EQ(count(text, "\u2580"), c.cells) << c.columns << "x" << c.rows;
        EXPECT_EQ(count(text, "\n"), c.lines) << c.columns << "x" << c.rows;
    }
    // Black on the left, white on the right.
    const std::string text = previewText(picture, 80, 100);
    EXPECT_EQ(text.rfind("\x1b[38;5;16;48;5;16m", 0), 0u);
    EXPECT_NE(text.find("\x1b[38;5;231;48;5;231m"), std::string::npos);
    EXPECT_EQ(previewText(ReceivedPicture{}, 80, 25), "");
}

}  // namespace
