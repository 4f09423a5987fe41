// The box that shows a platform failure on the screen: the text wrapped at
// blanks inside the frame in the message colours, one key to close it, and
// the screen, window, cursor and attribute as they were afterwards.
#include <gtest/gtest.h>

#include <string>

#include "failure_box.h"
#include "scripted_keyboard.h"
#include "text_console.h"
#include "text_windows.h"

namespace {

std::string rowText(const TextConsole& console, int row, int from, int to) {
    std::string text;
    for (int column = from; column <= to; ++column) text += static_cast<char>(console.cell(column, row).character);
    return text;
}

TEST(FailureBox, shows_the_wrapped_text_until_a_key_and_leaves_no_trace) {
    ScriptedKeyboard keys;
    TextConsole console(&keys);
    WindowStack windows(console);
    console.setAttribute(31);
    console.clearWindow();
    console.setWindow(10, 5, 40, 8);
    console.setAttribute(15);
    console.moveTo(3, 2);
    TextConsole before = console;

    const std::string text =
        "transmitter key: cannot open /dev/ttyS0: Permission denied; name the serial device with --ptt DEVICE";
    keys.press(13);
    TextConsole seen = console;
    // The key source is asked while the box is shown: keep a copy of the screen at that moment.
    struct Snapshot final : KeySource {
        Snapshot(TextConsole& console, TextConsole& copy, ScriptedKeyboard& keys)
            : console_(console), copy_(copy), keys_(keys) {}
        int readKey() override {
            copy_ = console_;
            return keys_.readKey();
        }
        bool keyWaiting() override { return keys_.keyWaiting(); }
        TextConsole& console_;
        TextConsole& copy_;
        ScriptedKeyboard& keys_;
    } snapshot(console, seen, keys);
    console.setKeySource(&snapshot);
    showFailureBox(windows, text);

    // Two lines: the first cut at the blank before the word that would not fit.
    const int top = 11;
    EXPECT_EQ(seen.cell(6, top).character, 218);
    EXPECT_EQ(seen.cell(75, top + 3).character, 217);
    EXPECT_EQ(seen.cell(8, top + 1).attribute, 78);
    EXPECT_EQ(rowText(seen, top + 1, 8, 73),
              "transmitter key: cannot open /dev/ttyS0: Permission denied; name  ");
    EXPECT_EQ(rowText(seen, top + 2, 8, 40), "the serial device with --ptt DEVI");
    EXPECT_EQ(keys.pending(), 0u);

    for (int row = 1; row <= TextConsole::kRows; ++row)
        for (int column = 1; column <= TextConsole::kColumns; ++column)
            ASSERT_EQ(console.cell(column, row), before.cell(column, row)) << column << "," << row;
    EXPECT_EQ(console.window().left, 10);
    EXPECT_EQ(console.window().bottom, 8);
    EXPECT_EQ(console.cursorX(), 3);
    EXPECT_EQ(console.cursorY(), 2);
    EXPECT_EQ(console.attribute(), 15);
    EXPECT_EQ(windows.depth(), 0u);
}

}  // namespace
