// A failure of the platform shown in a box in the message colours.
#include "failure_box.h"

#include <string>
#include <vector>

#include "cp437.h"
#include "display_text.h"

namespace {

constexpr int kLeft = 6, kRight = 75;         // the box; the text keeps one blank from the frame
constexpr int kTextWidth = kRight - kLeft - 3;
constexpr int kMostLines = TextConsole::kRows - 4;

// The text cut into lines of at most kTextWidth characters, at blanks where
// a line has one.
std::vector<std::string> wrapped(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty() && static_cast<int>(lines.size()) < kMostLines) {
        std::string_view line = firstCharacters(text, kTextWidth);
        if (line.size() < text.size()) {
            if (const size_t blank = line.rfind(' '); blank != std::string_view::npos && blank > 0)
                line = line.substr(0, blank);
        }
        lines.emplace_back(line);
        text.remove_prefix(line.size());
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    return lines;
}

}  // namespace

void showFailureBox(WindowStack& windows, std::string_view text) {
    TextConsole& console = windows.console();
    const TextConsole::Window window = console.window();
    const int column = console.cursorX(), row = console.cursorY();
    const uint8_t attribute = console.attribute();

    const std::vector<std::string> lines = wrapped(sanitizeOutsideText(text));
    const int height = static_cast<int>(lines.size()) + 2;
    const int top = (TextConsole::kRows - height) / 2 + 1;
    windows.openWindow(kLeft, top, kRight, top + height - 1, nullptr);
    console.setAttribute(kMessageAttribute);
    console.clearWindow();
    windows.drawFrame(kLeft, top, kRight, top + height - 1, nullptr);
    for (size_t i = 0; i < lines.size(); ++i) {
        console.moveTo(3, static_cast<int>(i) + 2);
        console.writeText("%s", lines[i].c_str());
    }
    console.readKey();
    windows.closeWindow();

    console.setWindow(window.left, window.top, window.right, window.bottom);
    console.setAttribute(attribute);
    console.moveTo(column, row);
}
