// TextConsole: the 80 x 25 character-cell screen and keyboard of torva.
//
// A pure model: cells of a code page 437 character and an attribute byte
// (bits 0-3 foreground, 4-6 background, 7 blink), the active window, the
// cursor and the current attribute. It holds no terminal code; the terminal
// backend draws its cells and supplies its keys through a KeySource, and
// tests drive it directly and compare cells.
//
// Positions given to setWindow, saveCells, restoreCells and moveCells are
// screen coordinates (columns 1..80, rows 1..25, inclusive); cursor
// positions are relative to the active window, (1, 1) its top-left cell.
// Texts are given in UTF-8 and stored as code page 437 codes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "key_source.h"

struct Cell {
    uint8_t character = ' ';
    uint8_t attribute = 7;
    friend bool operator==(const Cell&, const Cell&) = default;
};

class TextConsole {
public:
    static constexpr int kColumns = 80;
    static constexpr int kRows = 25;

    explicit TextConsole(KeySource* keys = nullptr);
    void setKeySource(KeySource* keys);

    void setWindow(int left, int top, int right, int bottom);
    // The active window in screen positions, as setWindow took it.
    struct Window {
        int left, top, right, bottom;
    };
    Window window() const { return {left_, top_, right_, bottom_}; }
    void clearWindow();
    void moveTo(int column, int row);
    int cursorX() const;
    int cursorY() const;

    // printf-style output with %d, %u, %ld, %s, %c, widths and "-" alignment;
    // 7 bell, 8 one cell left (not past the window's edge), 13 to the left
    // edge, 10 one row down; wraps at the right edge, scrolls at the bottom.
    // %s texts are UTF-8 like the format (a byte that begins no UTF-8
    // character is taken as a code as it stands; names from outside go
    // through sanitizeOutsideText first); %c takes a code; widths count cells.
    void writeText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // One code page 437 character, with the same control codes as writeText.
    void writeChar(uint8_t character);

    void setAttribute(uint8_t attribute);
    uint8_t attribute() const;
    void setForeground(uint8_t colour);  // replaces bits 0-3 and 7
    void setBackground(uint8_t colour);  // replaces bits 4-6

    // 2 bytes per cell (character, attribute), row by row; the buffer must
    // hold the rectangle, otherwise nothing is copied.
    void saveCells(int left, int top, int right, int bottom, std::span<uint8_t> buffer) const;
    void restoreCells(int left, int top, int right, int bottom, std::span<const uint8_t> buffer);
    void moveCells(int left, int top, int right, int bottom, int newLeft, int newTop);

    int readKey();
    bool keyWaiting();

    // The cell at a screen position (1-based); for the backend and for tests.
    const Cell& cell(int column, int row) const;
    // Grows on every change of a cell or the cursor; the backend redraws when it moved.
    uint64_t changeCount() const;
    // Screen position of the cursor (1-based), for the backend.
    int screenCursorColumn() const;
    int screenCursorRow() const;

private:
    Cell& at(int column, int row) { return cells_[(row - 1) * kColumns + (column - 1)]; }
    int windowWidth() const { return right_ - left_ + 1; }
    int windowHeight() const { return bottom_ - top_ + 1; }
    // Writes codes (already code page 437) with the control codes applied.
    void writeCodes(const char* codes, size_t length);
    void lineFeed();
    void scrollWindow();
    void changed() { ++changeCount_; }

    std::array<Cell, kColumns * kRows> cells_{};
    KeySource* keys_;
    int left_ = 1, top_ = 1, right_ = kColumns, bottom_ = kRows;
    int cursorX_ = 1, cursorY_ = 1;
    uint8_t attribute_ = 7;
    uint64_t changeCount_ = 1;
};
