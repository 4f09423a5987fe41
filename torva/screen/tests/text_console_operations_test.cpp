// The console operations: windows, cursor, control codes, wrapping,
// scrolling, attributes and the cell rectangles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripted_keyboard.h"
#include "text_console.h"

namespace {

// The characters of a screen row from column `from` to `to`.
std::string rowText(const TextConsole& console, int row, int from = 1, int to = TextConsole::kColumns) {
    std::string text;
    for (int column = from; column <= to; ++column) text += static_cast<char>(console.cell(column, row).character);
    return text;
}

// Fills the screen with a pattern that tells every cell apart.
void fillPattern(TextConsole& console) {
    for (int row = 1; row <= TextConsole::kRows; ++row) {
        console.setAttribute(static_cast<uint8_t>(row));
        for (int column = 1; column <= TextConsole::kColumns; ++column) {
            console.moveTo(column, row);
            console.writeChar(static_cast<uint8_t>('0' + (column + row) % 64));
        }
    }
}

// Every cell of the two screens alike.
void expectSameScreen(const TextConsole& console, const TextConsole& before) {
    for (int row = 1; row <= TextConsole::kRows; ++row)
        for (int column = 1; column <= TextConsole::kColumns; ++column)
            ASSERT_EQ(console.cell(column, row), before.cell(column, row)) << column << "," << row;
}

TEST(TextConsoleWindow, starts_as_the_whole_screen_in_grey_on_black) {
    TextConsole console;
    EXPECT_EQ(console.cell(1, 1), (Cell{' ', 7}));
    EXPECT_EQ(console.cell(80, 25), (Cell{' ', 7}));
    console.moveTo(80, 25);
    EXPECT_EQ(console.cursorX(), 80);
    EXPECT_EQ(console.cursorY(), 25);
}

TEST(TextConsoleWindow, rectangle_off_the_screen_is_ignored) {
    struct Case { int left, top, right, bottom; };
    const Case cases[] = {{0, 1, 10, 10}, {1, 0, 10, 10}, {1, 1, 81, 10}, {1, 1, 10, 26},
                          {20, 5, 10, 10}, {5, 20, 10, 10}, {-5, -5, -1, -1}};
    for (const Case& c : cases) {
        TextConsole console;
        console.setWindow(10, 5, 30, 15);
        console.moveTo(3, 4);
        console.setWindow(c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(console.screenCursorColumn(), 12) << c.left << "," << c.top << "," << c.right << "," << c.bottom;
        EXPECT_EQ(console.screenCursorRow(), 8);
        console.clearWindow();
        EXPECT_EQ(console.screenCursorColumn(), 10);
        EXPECT_EQ(console.screenCursorRow(), 5);
    }
}

TEST(TextConsoleWindow, set_window_puts_the_cursor_at_its_top_left) {
    TextConsole console;
    console.moveTo(40, 20);
    console.setWindow(8, 9, 72, 14);
    EXPECT_EQ(console.cursorX(), 1);
    EXPECT_EQ(console.cursorY(), 1);
    EXPECT_EQ(console.screenCursorColumn(), 8);
    EXPECT_EQ(console.screenCursorRow(), 9);
}

TEST(TextConsoleWindow, clear_blanks_only_the_window_in_the_current_attribute) {
    TextConsole console;
    fillPattern(console);
    console.setWindow(8, 9, 72, 14);
    console.setAttribute(112);
    console.moveTo(5, 5);
    console.clearWindow();
    EXPECT_EQ(console.cursorX(), 1);
    EXPECT_EQ(console.cursorY(), 1);
    for (int row = 9; row <= 14; ++row) {
        EXPECT_EQ(console.cell(8, row), (Cell{' ', 112}));
        EXPECT_EQ(console.cell(72, row), (Cell{' ', 112}));
        EXPECT_NE(console.cell(7, row).attribute, 112);
        EXPECT_NE(console.cell(73, row).attribute, 112);
    }
    EXPECT_NE(console.cell(8, 8).attribute, 112);
    EXPECT_NE(console.cell(8, 15).attribute, 112);
}

TEST(TextConsoleCursor, move_outside_the_window_is_ignored) {
    struct Case { int column, row; };
    const Case outside[] = {{0, 1}, {1, 0}, {66, 1}, {1, 7}, {-1, 3}, {100, 100}};
    for (const Case& c : outside) {
        TextConsole console;
        console.setWindow(8, 9, 72, 14);  // 65 x 6
        console.moveTo(4, 3);
        console.moveTo(c.column, c.row);
        EXPECT_EQ(console.cursorX(), 4) << c.column << "," << c.row;
        EXPECT_EQ(console.cursorY(), 3);
    }
    TextConsole console;
    console.setWindow(8, 9, 72, 14);
    console.moveTo(65, 6);
    EXPECT_EQ(console.screenCursorColumn(), 72);
    EXPECT_EQ(console.screenCursorRow(), 14);
}

TEST(TextConsoleOutput, writes_at_the_cursor_in_the_current_attribute) {
    TextConsole console;
    console.setWindow(8, 9, 72, 14);
    console.setAttribute(112);
    console.moveTo(3, 2);
    console.writeText("Datei");
    EXPECT_EQ(rowText(console, 10, 10, 14), "Datei");
    EXPECT_EQ(console.cell(10, 10).attribute, 112);
    EXPECT_EQ(console.cell(15, 10), (Cell{' ', 7}));
    EXPECT_EQ(console.cursorX(), 8);
    EXPECT_EQ(console.cursorY(), 2);
}

TEST(TextConsoleOutput, control_codes_move_the_cursor) {
    struct Case { const char* text; int x, y; };
    // Window 10 x 4 from (11, 6); each case starts at (5, 2).
    const Case cases[] = {
        {"\b", 4, 2},         {"\b\b\b\b\b\b\b", 1, 2},  // never past the left edge
        {"\r", 1, 2},         {"\n", 5, 3},              // line feed keeps the column
        {"ab\r\n", 1, 3},     {"\a", 5, 2},              // the bell does not move
        {"\b \b", 4, 2},
    };
    for (const Case& c : cases) {
        TextConsole console;
        console.setWindow(11, 6, 20, 9);
        console.moveTo(5, 2);
        console.writeText("%s", c.text);
        EXPECT_EQ(console.cursorX(), c.x) << testing::PrintToString(c.text);
        EXPECT_EQ(console.cursorY(), c.y) << testing::PrintToString(c.text);
    }
}

TEST(TextConsoleOutput, backspace_blank_backspace_erases_the_last_character) {
    TextConsole console;
    console.writeText("ab\b \b");
    EXPECT_EQ(rowText(console, 1, 1, 3), "a  ");
    EXPECT_EQ(console.cursorX(), 2);
}

TEST(TextConsoleOutput, bell_rings_the_key_source_and_writes_nothing) {
    ScriptedKeyboard keys;
    TextConsole console(&keys);
    console.writeText("a\ab");
    console.writeChar(7);
    EXPECT_EQ(keys.bells(), 2);
    EXPECT_EQ(rowText(console, 1, 1, 3), "ab ");
}

TEST(TextConsoleOutput, wraps_at_the_right_edge_of_the_window) {
    TextConsole console;
    console.setWindow(11, 6, 20, 9);
    console.moveTo(8, 1);
    console.writeText("abcdef");
    EXPECT_EQ(rowText(console, 6, 18, 20), "abc");
    EXPECT_EQ(rowText(console, 7, 11, 13), "def");
    EXPECT_EQ(console.cell(21, 6).character, ' ');
    EXPECT_EQ(console.cursorX(), 4);
    EXPECT_EQ(console.cursorY(), 2);
}

TEST(TextConsoleOutput, filling_the_last_cell_of_a_row_moves_to_the_next_row) {
    TextConsole console;
    console.setWindow(11, 6, 20, 9);
    console.writeText("0123456789");
    EXPECT_EQ(console.cursorX(), 1);
    EXPECT_EQ(console.cursorY(), 2);
}

TEST(TextConsoleOutput, below_the_last_row_only_the_window_scrolls) {
    TextConsole console;
    fillPattern(console);
    const Cell outsideLeft = console.cell(10, 7);
    const Cell outsideBelow = console.cell(15, 10);
    const Cell outsideAbove = console.cell(15, 5);
    console.setWindow(11, 6, 20, 9);
    console.setAttribute(0x1F);
    console.clearWindow();
    console.writeText("row1\r\nrow2\r\nrow3\r\nrow4\r\nrow5");
    EXPECT_EQ(rowText(console, 6, 11, 20), "row2      ");
    EXPECT_EQ(rowText(console, 8, 11, 20), "row4      ");
    EXPECT_EQ(rowText(console, 9, 11, 20), "row5      ");
    EXPECT_EQ(console.cell(20, 9), (Cell{' ', 0x1F}));
    EXPECT_EQ(console.cursorY(), 4);
    EXPECT_EQ(console.cell(10, 7), outsideLeft);
    EXPECT_EQ(console.cell(15, 10), outsideBelow);
    EXPECT_EQ(console.cell(15, 5), outsideAbove);
}

TEST(TextConsoleOutput, wrapping_in_the_bottom_row_scrolls) {
    TextConsole console;
    console.setWindow(1, 1, 3, 2);
    console.writeText("abcdefg");
    EXPECT_EQ(rowText(console, 1, 1, 3), "def");
    EXPECT_EQ(rowText(console, 2, 1, 3), "g  ");
}

TEST(TextConsoleOutput, utf8_text_is_stored_as_code_page_437) {
    TextConsole console;
    console.writeText("Weißfrequenz ü Ä ─┌");
    EXPECT_EQ(console.cell(4, 1).character, 225);  // ß
    EXPECT_EQ(console.cell(14, 1).character, 129);  // ü
    EXPECT_EQ(console.cell(16, 1).character, 142);  // Ä
    EXPECT_EQ(console.cell(18, 1).character, 196);
    EXPECT_EQ(console.cell(19, 1).character, 218);
    EXPECT_EQ(console.cursorX(), 20);
}

TEST(TextConsoleOutput, write_char_takes_a_code) {
    TextConsole console;
    for (uint8_t code : {218, 196, 191, 129}) console.writeChar(code);
    EXPECT_EQ(console.cell(1, 1).character, 218);
    EXPECT_EQ(console.cell(4, 1).character, 129);
}

TEST(TextConsoleAttribute, foreground_and_background_replace_their_bits) {
    struct Case { uint8_t start; bool foreground; uint8_t colour; uint8_t result; };
    const Case cases[] = {
        {0x1F, true, 14, 0x1E},   {0x1F, true, 0x8E, 0x9E},  // bit 7 goes with the foreground
        {0x9F, true, 14, 0x1E},   {0x70, true, 0xFF, 0xFF},
        {0x1F, false, 4, 0x4F},   {0x9F, false, 4, 0xCF},    // blink stays
        {0x1F, false, 12, 0x4F},  {0x4E, false, 1, 0x1E},    // only three bits
    };
    for (const Case& c : cases) {
        TextConsole console;
        console.setAttribute(c.start);
        if (c.foreground)
            console.setForeground(c.colour);
        else
            console.setBackground(c.colour);
        EXPECT_EQ(console.attribute(), c.result) << int(c.start) << " " << c.foreground << " " << int(c.colour);
    }
}

TEST(TextConsoleAttribute, message_colours_give_78_and_31) {
    TextConsole console;
    console.setAttribute(112);
    console.setForeground(14);
    console.setBackground(4);
    EXPECT_EQ(console.attribute(), 78);
    console.setForeground(15);
    console.setBackground(1);
    EXPECT_EQ(console.attribute(), 31);
}

TEST(TextConsoleCells, save_and_restore_give_back_the_rectangle) {
    TextConsole console;
    fillPattern(console);
    std::vector<uint8_t> saved(2 * 65 * 6);
    console.saveCells(8, 9, 72, 14, saved);
    EXPECT_EQ(saved[0], console.cell(8, 9).character);
    EXPECT_EQ(saved[1], console.cell(8, 9).attribute);
    EXPECT_EQ(saved[2 * 65], console.cell(8, 10).character);  // row by row
    TextConsole before = console;
    console.setWindow(8, 9, 72, 14);
    console.setAttribute(112);
    console.clearWindow();
    console.restoreCells(8, 9, 72, 14, saved);
    expectSameScreen(console, before);
}

TEST(TextConsoleCells, short_buffer_or_rectangle_off_the_screen_copies_nothing) {
    TextConsole console;
    fillPattern(console);
    std::vector<uint8_t> small(2 * 4 - 1, 0xAA);
    console.saveCells(1, 1, 2, 2, small);
    EXPECT_EQ(small, std::vector<uint8_t>(7, 0xAA));
    std::vector<uint8_t> blanks(2 * 4, 0);
    const TextConsole before = console;
    console.restoreCells(1, 1, 2, 2, std::span(blanks).first(7));
    console.restoreCells(80, 25, 81, 25, blanks);
    console.restoreCells(2, 2, 1, 1, blanks);
    expectSameScreen(console, before);
}

TEST(TextConsoleCells, move_handles_overlap_in_every_direction) {
    struct Case { int left, top, right, bottom, newLeft, newTop; };
    const Case cases[] = {
        {13, 12, 67, 20, 13, 11},  // the browser's view up one row
        {13, 11, 67, 19, 13, 12},  // and down one row
        {10, 5, 30, 8, 12, 5},     // right, overlapping
        {10, 5, 30, 8, 8, 5},      // left, overlapping
        {10, 5, 30, 8, 15, 7},     // down and right
        {1, 1, 80, 25, 1, 1},      // onto itself
    };
    for (const Case& c : cases) {
        TextConsole console;
        fillPattern(console);
        const TextConsole before = console;
        console.moveCells(c.left, c.top, c.right, c.bottom, c.newLeft, c.newTop);
        const int dx = c.newLeft - c.left, dy = c.newTop - c.top;
        for (int row = 1; row <= TextConsole::kRows; ++row) {
            for (int column = 1; column <= TextConsole::kColumns; ++column) {
                const int sc = column - dx, sr = row - dy;
                const bool inDestination = sc >= c.left && sc <= c.right && sr >= c.top && sr <= c.bottom;
                const Cell& expected = inDestination ? before.cell(sc, sr) : before.cell(column, row);
                ASSERT_EQ(console.cell(column, row), expected)
                    << "case " << c.left << "," << c.top << " -> " << c.newLeft << "," << c.newTop
                    << " at " << column << "," << row;
            }
        }
    }
}

TEST(TextConsoleCells, move_to_a_place_off_the_screen_is_ignored) {
    TextConsole console;
    fillPattern(console);
    const TextConsole before = console;
    console.moveCells(70, 1, 80, 5, 71, 1);
    console.moveCells(1, 20, 5, 25, 1, 21);
    console.moveCells(1, 1, 5, 5, 0, 1);
    console.moveCells(1, 1, 5, 5, 2147483647, 2147483647);
    expectSameScreen(console, before);
}

TEST(TextConsoleChanges, every_change_of_cells_or_cursor_moves_the_count) {
    TextConsole console;
    uint64_t last = console.changeCount();
    auto moved = [&] {
        const bool m = console.changeCount() != last;
        last = console.changeCount();
        return m;
    };
    console.writeText("x");
    EXPECT_TRUE(moved());
    console.moveTo(5, 5);
    EXPECT_TRUE(moved());
    console.setWindow(2, 2, 10, 10);
    EXPECT_TRUE(moved());
    console.clearWindow();
    EXPECT_TRUE(moved());
    console.moveCells(1, 1, 2, 2, 3, 3);
    EXPECT_TRUE(moved());
    console.moveTo(50, 50);
    EXPECT_FALSE(moved());
}

TEST(TextConsoleKeys, reads_keys_from_its_source) {
    ScriptedKeyboard keys;
    keys.press('d');
    keys.pressExtended(72);
    TextConsole console(&keys);
    EXPECT_TRUE(console.keyWaiting());
    EXPECT_EQ(console.readKey(), 'd');
    EXPECT_EQ(console.readKey(), 0);
    EXPECT_TRUE(console.keyWaiting());
    EXPECT_EQ(console.readKey(), 72);
    EXPECT_FALSE(console.keyWaiting());
}

TEST(TextConsoleKeys, without_a_source_no_key_waits_and_reading_gives_esc) {
    TextConsole console;
    EXPECT_FALSE(console.keyWaiting());
    EXPECT_EQ(console.readKey(), 27);
}

}  // namespace
