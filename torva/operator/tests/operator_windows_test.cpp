// Boxes, frames, the message line and the line editor on the console model.
#include <gtest/gtest.h>

#include <functional>

#include "key_codes.h"
#include "operator_fixture.h"

namespace {

using WindowsTest = OperatorTest;

TEST_F(WindowsTest, draws_the_file_panel_frame_with_its_title_centred) {
    console.setAttribute(112);
    windows.drawFrame(8, 9, 72, 14, "Dateiparameter :");
    EXPECT_EQ(text(9, 8, 8), "┌");
    EXPECT_EQ(text(9, 30, 49), "─ Dateiparameter : ─");
    EXPECT_EQ(text(9, 72, 72), "┐");
    for (int row = 10; row <= 13; ++row) {
        EXPECT_EQ(text(row, 8, 8), "│");
        EXPECT_EQ(text(row, 72, 72), "│");
        EXPECT_EQ(text(row, 9, 71), std::string(63, ' ')) << "the inside stays untouched";
    }
    EXPECT_EQ(text(14, 8, 9), "└─");
    EXPECT_EQ(text(14, 71, 72), "─┘");
    EXPECT_TRUE(attributesAre(9, 8, 72, 112));
    EXPECT_EQ(activeWindowCorner(), std::make_pair(8, 9));
}

TEST_F(WindowsTest, cuts_a_title_longer_than_its_border) {
    console.setAttribute(112);
    windows.drawFrame(10, 1, 20, 5, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(text(1, 10, 10), "┌");
    EXPECT_EQ(text(1, 11, 18), " ABCDEF ");
    EXPECT_EQ(text(1, 19, 20), "─┐");
}

TEST_F(WindowsTest, nested_boxes_give_back_exactly_what_lay_under_them) {
    fillScreenWithPattern();
    const Screen original = screen();

    windows.openWindow(5, 3, 40, 12, "Aussen");
    console.moveTo(3, 2);
    console.writeText("Inhalt");
    const Screen withOuter = screen();
    EXPECT_TRUE(attributesAre(7, 6, 39, 112));

    windows.openWindow(20, 8, 70, 20, "Innen");
    EXPECT_EQ(windows.depth(), 2u);
    windows.closeWindow();
    EXPECT_EQ(screen(), withOuter);
    EXPECT_EQ(activeWindowCorner(), std::make_pair(5, 3)) << "the outer box, border included, is active again";

    windows.closeWindow();
    EXPECT_EQ(screen(), original);
    EXPECT_EQ(activeWindowCorner(), std::make_pair(1, 1));
    EXPECT_EQ(windows.depth(), 0u);

    windows.closeWindow();  // an empty stack: nothing happens
    EXPECT_EQ(screen(), original);
}

TEST_F(WindowsTest, reframing_clears_the_box_and_keeps_what_lies_under_it) {
    fillScreenWithPattern();
    const Screen original = screen();
    windows.openWindow(12, 10, 68, 21, nullptr);
    console.moveTo(2, 2);
    console.writeText("alt");
    windows.reframeWindow("A:\\FAX");
    EXPECT_EQ(text(11, 13, 15), "   ");
    EXPECT_EQ(text(10, 36, 43), " A:\\FAX ");
    EXPECT_EQ(activeWindowCorner(), std::make_pair(12, 10));
    windows.closeAll();
    EXPECT_EQ(screen(), original);
}

// Records the message line at the moment the message waits for its key.
class WatchingKeys final : public KeySource {
public:
    std::function<void()> onRead;
    int readKey() override {
        if (onRead) onRead();
        return 13;
    }
    bool keyWaiting() override { return false; }
};

TEST_F(WindowsTest, shows_a_message_until_a_key_and_blanks_it_afterwards) {
    WatchingKeys watching;
    console.setKeySource(&watching);
    console.setAttribute(31);
    console.clearWindow();
    console.moveTo(8, 7);
    std::string shown;
    bool yellowOnRed = false;
    watching.onRead = [&] {
        shown = text(24, 24, 45);
        yellowOnRed = attributesAre(24, 24, 45, 78);
    };
    windows.showMessage(messageNoFilesFound);
    EXPECT_EQ(shown, "keine Dateien gefunden");
    EXPECT_TRUE(yellowOnRed);
    EXPECT_EQ(text(24, 24, 55), std::string(32, ' '));
    EXPECT_TRUE(attributesAre(24, 24, 55, 31));
    EXPECT_EQ(console.cursorX(), 8);
    EXPECT_EQ(console.cursorY(), 7);

    watching.onRead = [&] { shown = text(24, 24, 55); };
    windows.showMessage(-7);
    EXPECT_EQ(shown, std::string(32, ' ')) << "an unknown code writes nothing but still waits";
}

TEST_F(WindowsTest, every_message_code_has_its_text) {
    const std::pair<int, const char*> messages[] = {
        {messageDiskError, "Fehler beim Disk-Zugriff"},
        {messageNoFaxFile, "keine gültige Fax-Datei"},
        {messageNoMemory, "nicht genügend freier Speicher"},
        {messageFileStartMissing, "Dateianfang unauffindbar"},
        {messageNoFilesFound, "keine Dateien gefunden"},
        {messageChooseFileFirst, "zuerst Datei anwählen !"},
    };
    WatchingKeys watching;
    console.setKeySource(&watching);
    for (const auto& [code, expected] : messages) {
        std::string shown;
        watching.onRead = [&] { shown = text(24, 24, 55); };
        windows.showMessage(code);
        const std::string wanted = expected;
        EXPECT_EQ(shown.substr(0, wanted.size()), wanted) << code;
    }
}

TEST_F(WindowsTest, line_editor_blanks_its_field_and_takes_width_minus_one_characters) {
    console.setAttribute(15);
    console.moveTo(46, 12);
    console.writeText("XXXXXXXXXX");
    console.moveTo(46, 12);
    keys.type("12345678");
    keys.press(keyEnter);
    EXPECT_EQ(windows.readLine(8), "1234567");
    EXPECT_EQ(text(12, 46, 55), "1234567 XX");
    EXPECT_TRUE(attributesAre(12, 46, 53, 15));
}

TEST_F(WindowsTest, line_editor_backspace) {
    struct Case {
        const char* typed;  // '\b' for Backspace
        int width;
        const char* result;
        int cursorColumn;
    };
    const Case cases[] = {
        {"\b\b", 5, "", 10},          // nothing to take back: no movement, no writing
        {"12\b3", 5, "13", 12},
        {"1234\b5", 5, "1235", 14},   // the fifth place is free again after Backspace
        {"12345", 5, "1234", 14},     // a fifth character is ignored
        {"ab\b\b\bc", 3, "c", 11},
    };
    for (const Case& c : cases) {
        console.setWindow(1, 1, 80, 25);
        console.setAttribute(112);
        console.clearWindow();
        console.moveTo(10, 5);
        for (const char* key = c.typed; *key; ++key) keys.press(static_cast<uint8_t>(*key));
        keys.press(keyEnter);
        EXPECT_EQ(windows.readLine(c.width), c.result) << c.typed;
        EXPECT_EQ(console.cursorX(), c.cursorColumn) << c.typed;
        EXPECT_EQ(text(5, 10, 10 + c.width), std::string(c.result) + std::string(c.width + 1 - std::string(c.result).size(), ' '));
    }
}

TEST_F(WindowsTest, line_editor_text_ends_at_the_first_half_of_an_extended_key) {
    console.moveTo(1, 1);
    keys.type("ab");
    keys.pressExtended(72);
    keys.type("c");
    keys.press(keyEnter);
    EXPECT_EQ(windows.readLine(48), "ab");
}

}  // namespace
