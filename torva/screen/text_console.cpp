// The text console model: cells, active window, cursor and attribute, and
// the output rules of the PC's console (control codes, wrapping, scrolling
// of the active window only).
#include "text_console.h"

#include <cstdarg>
#include <string>

#include "text_format.h"

namespace {

bool onScreen(int left, int top, int right, int bottom) {
    return left >= 1 && top >= 1 && right <= TextConsole::kColumns && bottom <= TextConsole::kRows &&
           left <= right && top <= bottom;
}

// Cells in a screen rectangle, or 0 when it does not lie on the screen.
size_t rectangleCells(int left, int top, int right, int bottom) {
    if (!onScreen(left, top, right, bottom)) return 0;
    return static_cast<size_t>(right - left + 1) * static_cast<size_t>(bottom - top + 1);
}

const Cell kOffScreen{};

}  // namespace

TextConsole::TextConsole(KeySource* keys) : keys_(keys) {}

void TextConsole::setKeySource(KeySource* keys) { keys_ = keys; }

void TextConsole::setWindow(int left, int top, int right, int bottom) {
    if (!onScreen(left, top, right, bottom)) return;
    left_ = left, top_ = top, right_ = right, bottom_ = bottom;
    cursorX_ = 1, cursorY_ = 1;
    changed();
}

void TextConsole::clearWindow() {
    for (int row = top_; row <= bottom_; ++row)
        for (int column = left_; column <= right_; ++column) at(column, row) = Cell{' ', attribute_};
    cursorX_ = 1, cursorY_ = 1;
    changed();
}

void TextConsole::moveTo(int column, int row) {
    if (column < 1 || row < 1 || column > windowWidth() || row > windowHeight()) return;
    cursorX_ = column, cursorY_ = row;
    changed();
}

int TextConsole::cursorX() const { return cursorX_; }
int TextConsole::cursorY() const { return cursorY_; }

void TextConsole::writeText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string codes = formatCp437(format, args);
    va_end(args);
    writeCodes(codes.data(), codes.size());
}

void TextConsole::writeChar(uint8_t character) {
    const char code = static_cast<char>(character);
    writeCodes(&code, 1);
}

void TextConsole::writeCodes(const char* codes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const auto code = static_cast<uint8_t>(codes[i]);
        switch (code) {
        case 7:
            if (keys_ != nullptr) keys_->bell();
            break;
        case 8:
            if (cursorX_ > 1) --cursorX_;
            break;
        case 10:
            lineFeed();
            break;
        case 13:
            cursorX_ = 1;
            break;
        default:
            at(left_ + cursorX_ - 1, top_ + cursorY_ - 1) = Cell{code, attribute_};
            // The cursor never rests beyond the right edge: the next
            // character goes to the start of the next row.
            if (++cursorX_ > windowWidth()) {
                cursorX_ = 1;
                lineFeed();
            }
            break;
        }
    }
    if (length > 0) changed();
}

void TextConsole::lineFeed() {
    if (cursorY_ < windowHeight())
        ++cursorY_;
    else
        scrollWindow();
}

void TextConsole::scrollWindow() {
    for (int row = top_; row < bottom_; ++row)
        for (int column = left_; column <= right_; ++column) at(column, row) = at(column, row + 1);
    for (int column = left_; column <= right_; ++column) at(column, bottom_) = Cell{' ', attribute_};
}

void TextConsole::setAttribute(uint8_t attribute) { attribute_ = attribute; }
uint8_t TextConsole::attribute() const { return attribute_; }

void TextConsole::setForeground(uint8_t colour) {
    attribute_ = static_cast<uint8_t>((attribute_ & 0x70) | (colour & 0x8F));
}

void TextConsole::setBackground(uint8_t colour) {
    attribute_ = static_cast<uint8_t>((attribute_ & 0x8F) | ((colour << 4) & 0x70));
}

void TextConsole::saveCells(int left, int top, int right, int bottom, std::span<uint8_t> buffer) const {
    const size_t count = rectangleCells(left, top, right, bottom);
    if (count == 0 || buffer.size() < 2 * count) return;
    size_t i = 0;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            const Cell& c = cell(column, row);
            buffer[i++] = c.character;
            buffer[i++] = c.attribute;
        }
    }
}

void TextConsole::restoreCells(int left, int top, int right, int bottom, std::span<const uint8_t> buffer) {
    const size_t count = rectangleCells(left, top, right, bottom);
    if (count == 0 || buffer.size() < 2 * count) return;
    size_t i = 0;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            at(column, row) = Cell{buffer[i], buffer[i + 1]};
            i += 2;
        }
    }
    changed();
}

void TextConsole::moveCells(int left, int top, int right, int bottom, int newLeft, int newTop) {
    if (rectangleCells(left, top, right, bottom) == 0 || newLeft < 1 || newLeft > kColumns ||
        newTop < 1 || newTop > kRows ||
        rectangleCells(newLeft, newTop, newLeft + (right - left), newTop + (bottom - top)) == 0)
        return;
    // Through a copy of the source, so that overlap in any direction is harmless.
    const auto source = cells_;
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column)
            at(newLeft + (column - left), newTop + (row - top)) =
                source[(row - 1) * kColumns + (column - 1)];
    changed();
}

int TextConsole::readKey() {
    // Without a keyboard every wait for a key ends as if Esc was pressed.
    return keys_ != nullptr ? keys_->readKey() : 27;
}

bool TextConsole::keyWaiting() { return keys_ != nullptr && keys_->keyWaiting(); }

const Cell& TextConsole::cell(int column, int row) const {
    if (column < 1 || row < 1 || column > kColumns || row > kRows) return kOffScreen;
    return cells_[(row - 1) * kColumns + (column - 1)];
}

uint64_t TextConsole::changeCount() const { return changeCount_; }
int TextConsole::screenCursorColumn() const { return left_ + cursorX_ - 1; }
int TextConsole::screenCursorRow() const { return top_ + cursorY_ - 1; }
