// The window stack of torva: framed boxes that leave no trace, the message
// line and the one-line editor every dialog types into.
#include "text_windows.h"

#include <array>

#include "display_text.h"

namespace {

constexpr uint8_t kTopLeft = 218, kHorizontal = 196, kTopRight = 191;
constexpr uint8_t kVertical = 179, kBottomLeft = 192, kBottomRight = 217;

constexpr int kMessageColumn = 24, kMessageRow = 24;
constexpr uint8_t kYellow = 14, kRed = 4, kBrightWhite = 15, kBlue = 1;

constexpr std::array<const char*, 6> kMessageTexts = {
    "Fehler beim Disk-Zugriff",        // -1
    "keine gültige Fax-Datei",         // -2
    "nicht genügend freier Speicher",  // -3
    "Dateianfang unauffindbar",        // -4
    "keine Dateien gefunden",          // -5
    "zuerst Datei anwählen !",         // -6
};

void drawHorizontalEdge(TextConsole& console, int left, int right, int row, uint8_t first,
                        uint8_t last) {
    console.moveTo(left, row);
    console.writeChar(first);
    for (int column = left + 1; column < right; ++column) console.writeChar(kHorizontal);
    console.writeChar(last);
}

}  // namespace

WindowStack::WindowStack(TextConsole& console) : console_(console) {}

void WindowStack::drawFrame(int left, int top, int right, int bottom, const char* title) {
    console_.setWindow(1, 1, TextConsole::kColumns, TextConsole::kRows);
    drawHorizontalEdge(console_, left, right, top, kTopLeft, kTopRight);
    for (int row = top + 1; row < bottom; ++row) {
        console_.moveTo(left, row);
        console_.writeChar(kVertical);
        console_.moveTo(right, row);
        console_.writeChar(kVertical);
    }
    drawHorizontalEdge(console_, left, right, bottom, kBottomLeft, kBottomRight);
    if (title != nullptr) {
        // The title and its two blanks must stay between the corners; the
        // centring below rounds to the left, so four cells are kept free.
        const int room = right - left - 4;
        if (room > 0) {
            const std::string shown(firstCharacters(title, static_cast<size_t>(room)));
            const int length = static_cast<int>(characterCount(shown));
            console_.moveTo((left + right - length - 2) / 2, top);
            console_.writeText(" %s ", shown.c_str());
        }
    }
    console_.setWindow(left, top, right, bottom);
}

void WindowStack::openWindow(int left, int top, int right, int bottom, const char* title) {
    TextWindow window;
    window.left = static_cast<int16_t>(left);
    window.right = static_cast<int16_t>(right);
    window.top = static_cast<int16_t>(top);
    window.bottom = static_cast<int16_t>(bottom);
    const int width = right - left + 1, height = bottom - top + 1;
    window.savedCells.resize(width > 0 && height > 0 ? static_cast<size_t>(width) * height * 2 : 0);
    console_.saveCells(left, top, right, bottom, window.savedCells);
    windows_.push_back(std::move(window));

    console_.setWindow(left, top, right, bottom);
    console_.setAttribute(kBoxAttribute);
    console_.clearWindow();
    drawFrame(left, top, right, bottom, title);
}

void WindowStack::reframeWindow(const char* title) {
    if (windows_.empty()) return;
    const TextWindow& top = windows_.back();
    console_.setWindow(top.left + 1, top.top + 1, top.right - 1, top.bottom - 1);
    console_.setAttribute(kBoxAttribute);
    console_.clearWindow();
    drawFrame(top.left, top.top, top.right, top.bottom, title);
}

void WindowStack::closeWindow() {
    if (windows_.empty()) return;
    console_.setWindow(1, 1, TextConsole::kColumns, TextConsole::kRows);
    const TextWindow& top = windows_.back();
    console_.restoreCells(top.left, top.top, top.right, top.bottom, top.savedCells);
    windows_.pop_back();
    if (!windows_.empty()) {
        const TextWindow& below = windows_.back();
        console_.setWindow(below.left, below.top, below.right, below.bottom);
    }
}

void WindowStack::closeAll() {
    while (!windows_.empty()) closeWindow();
}

size_t WindowStack::depth() const { return windows_.size(); }

void WindowStack::showMessage(int code) {
    const int column = console_.cursorX(), row = console_.cursorY();
    console_.moveTo(kMessageColumn, kMessageRow);
    console_.setForeground(kYellow);
    console_.setBackground(kRed);
    if (code >= -static_cast<int>(kMessageTexts.size()) && code <= -1) {
        console_.writeText("%s", kMessageTexts[static_cast<size_t>(-code - 1)]);
    }
    console_.readKey();
    console_.setForeground(kBrightWhite);
    console_.setBackground(kBlue);
    console_.moveTo(kMessageColumn, kMessageRow);
    console_.writeText("%32s", "");
    console_.moveTo(column, row);
}

const std::string& WindowStack::readLine(int width) {
    lineBuffer_.clear();
    const int column = console_.cursorX(), row = console_.cursorY();
    for (int blank = 0; blank < width; ++blank) console_.writeChar(' ');
    console_.moveTo(column, row);
    for (;;) {
        const int key = console_.readKey();
        if (key == 13) break;
        if (key == 8) {
            if (!lineBuffer_.empty()) {
                console_.writeText("\b \b");
                lineBuffer_.pop_back();
            }
        } else if (static_cast<int>(lineBuffer_.size()) < width - 1) {
            lineBuffer_.push_back(static_cast<char>(key));
            console_.writeChar(static_cast<uint8_t>(key));
        }
    }
    // The line ends at a 0 code (the first half of an extended key), as a
    // zero-terminated text would for every caller.
    visibleLine_.assign(lineBuffer_.c_str());
    return visibleLine_;
}
