// The file browser: its cells, its keys and its scrolling.
#include <gtest/gtest.h>

#include "file_browser.h"
#include "key_codes.h"
#include "operator_fixture.h"

namespace {

constexpr int kLeft = 12, kTop = 10, kRight = 68, kBottom = 21;

class BrowserTest : public OperatorTest {
protected:
    void makeList(int count) {
        list.freeBrowseList();
        list.appendEntry("A:", EntryKind::drive);
        for (int i = 1; i < count; ++i) list.appendEntry("F" + std::to_string(i) + ".001", EntryKind::file);
    }
    // Presses the keys (ordinary codes, or 256 + scan code), then Enter; the chosen index.
    int browse(std::initializer_list<int> pressed) {
        windows.openWindow(kLeft, kTop, kRight, kBottom, "A:\\");
        for (int key : pressed) {
            if (key >= 256) {
                keys.pressExtended(key - 256);
            } else {
                keys.press(key);
            }
        }
        keys.press(keyEnter);
        const BrowseEntry* chosen = browseEntries(console, list, kLeft, kTop, kRight, kBottom);
        return chosen == nullptr ? -1 : chosen->index;
    }
    // What cell k shows, and its attribute.
    std::string cellText(int k) const {
        const int column = kLeft + 1 + (k % 4) * 14, row = kTop + 1 + k / 4;
        return text(row, column, column + 11);
    }
    uint8_t cellAttribute(int k) const { return attributeAt(kLeft + 1 + (k % 4) * 14, kTop + 1 + k / 4); }

    BrowseList list;
};

TEST_F(BrowserTest, keys_move_the_highlight) {
    struct Case {
        int count;
        std::initializer_list<int> keys;
        int chosen;
    };
    const Case cases[] = {
        {10, {}, 0},  // Enter at once: the first entry, drive A
        {10, {keyRight, keyRight, keyRight, keyRight, keyRight, keyRight, keyDown}, 9},  // 6 -> 9
        {10, {keyRight, keyRight, keyRight, keyRight, keyRight, keyDown}, 9},            // 5 -> 9
        {10, {keyRight, keyRight, keyUp}, 0},                                            // 2 -> 0
        {10, {keyRight, keyRight, keyRight, keyRight, keyRight, keyUp}, 1},              // 5 -> 1
        {10, {keyDown, keyDown, keyDown, keyRight}, 9},  // Right on the last entry does nothing
        {10, {keyLeft}, 0},
        {10, {keyDown, keyLeft, keyLeft}, 2},
        {10, {'x', keyPageUp, 'q'}, 0},
        {45, {keyPageDown}, 40},
        {45, {keyDown, keyDown, keyRight, keyRight, keyPageDown}, 44},  // 10 -> 50, clamped to the last
        {45, {keyDown, keyDown, keyRight, keyRight, keyPageDown, keyPageUp}, 4},
        {90, {keyRight, keyPageDown}, 41},
        {90, {keyPageDown, keyPageDown, keyPageDown}, 80},  // no third page: first stays 80
        {90, {keyPageDown, keyRight, keyPageUp}, 1},
        {45, {keyPageDown, keyPageUp}, 0},  // first below 40: both back to 0
        {1, {keyDown, keyRight, keyUp, keyPageDown}, 0},
    };
    for (const Case& c : cases) {
        makeList(c.count);
        EXPECT_EQ(browse(c.keys), c.chosen) << "count " << c.count;
        windows.closeAll();
    }
}

TEST_F(BrowserTest, escape_chooses_nothing) {
    makeList(10);
    keys.pressExtended(80);
    keys.press(keyEscape);
    windows.openWindow(kLeft, kTop, kRight, kBottom, nullptr);
    EXPECT_EQ(browseEntries(console, list, kLeft, kTop, kRight, kBottom), nullptr);
}

TEST_F(BrowserTest, shows_drives_directories_and_files_in_their_cells) {
    list.appendEntry("A:", EntryKind::drive);
    list.appendEntry("..", EntryKind::directory);
    list.appendEntry("FAX", EntryKind::directory);
    list.appendEntry("KARTE.001", EntryKind::file);
    list.appendEntry("wetterkarte_nord.001", EntryKind::file);
    list.appendEntry("verzeichnis_lang", EntryKind::directory);
    list.appendEntry("a\x07\x1b[2Jb.001", EntryKind::file);
    keys.press(keyEscape);
    windows.openWindow(kLeft, kTop, kRight, kBottom, nullptr);
    browseEntries(console, list, kLeft, kTop, kRight, kBottom);
    EXPECT_EQ(text(11, 13, 26), "A:            ");
    EXPECT_EQ(text(11, 27, 40), ".\\..          ");
    EXPECT_EQ(text(11, 41, 54), ".\\FAX         ");
    EXPECT_EQ(text(11, 55, 67), "KARTE.001    ");
    EXPECT_EQ(cellText(4), "wetter~1.001");  // long names shortened, the extension kept
    EXPECT_EQ(cellText(5), ".\\verzeich~1");
    EXPECT_EQ(cellText(6), "a??[2Jb.001 ");  // control codes never reach the screen raw
    EXPECT_EQ(cellText(7), std::string(12, ' '));
    EXPECT_EQ(cellAttribute(0), 15);
    EXPECT_EQ(cellAttribute(1), 112);
    EXPECT_EQ(text(11, 68, 68), "│") << "the right border stays whole";
}

TEST_F(BrowserTest, directories_are_listed_under_names_that_tell_them_apart) {
    // Shown whole: 8.3 names (by ".\\%-10s" even at 12 characters) and what
    // fits the field. Cut: longer names, each with the lowest ~number that
    // no other directory of the listing is shown under, in listing order.
    const std::pair<const char*, const char*> directories[] = {
        {"..", ".\\..        "},
        {"wetterka.old", ".\\wetterka.old"},
        {"archive", ".\\archive   "},
        {"bilder_2023", ".\\bilder_2~1"},
        {"picture_archive_2023", ".\\picture_~1"},
        {"picture_archive_2024", ".\\picture_~3"},  // ~2 is the name of a directory below
        {"picture_~2", ".\\picture_~2"},
        {"bilder_2024", ".\\bilder_2~2"},
        {"abcdefghij", ".\\abcdefghij"},
        {"fotos.sommer", ".\\fotos.so~1"},
    };
    list.appendEntry("A:", EntryKind::drive);
    for (const auto& [name, shown] : directories) list.appendEntry(name, EntryKind::directory);
    keys.press(keyEscape);
    windows.openWindow(kLeft, kTop, kRight, kBottom, nullptr);
    browseEntries(console, list, kLeft, kTop, kRight, kBottom);
    for (int k = 1; k <= static_cast<int>(std::size(directories)); ++k) {
        const std::string shown = directories[k - 1].second;
        const int column = kLeft + 1 + (k % 4) * 14, row = kTop + 1 + k / 4;
        EXPECT_EQ(text(row, column, column + static_cast<int>(shown.size()) - 1), shown) << k;
    }
}

TEST_F(BrowserTest, files_are_listed_under_names_that_tell_them_apart) {
    // As directories are: 8.3 names and what fits the field whole, longer
    // names cut with the lowest ~number no other file is shown under. A
    // directory's name does not take a number from the files.
    const std::pair<const char*, const char*> files[] = {
        {"averylongname_1.001", "averyl~1.001"},
        {"averylongname_2.001", "averyl~3.001"},  // ~2 is the name of a file below
        {"averyl~2.001", "averyl~2.001"},
        {"averylongname_3.001", "averyl~4.001"},
        {"KARTE.001", "KARTE.001   "},
        {"wetterkarte", "wetterkarte "},
        {"wetterkarte_2", "wetterkart~1"},
    };
    list.appendEntry("A:", EntryKind::drive);
    list.appendEntry("averylongname_dir", EntryKind::directory);
    for (const auto& [name, shown] : files) list.appendEntry(name, EntryKind::file);
    keys.press(keyEscape);
    windows.openWindow(kLeft, kTop, kRight, kBottom, nullptr);
    browseEntries(console, list, kLeft, kTop, kRight, kBottom);
    EXPECT_EQ(cellText(1), ".\\averylon~1");
    for (int k = 2; k < 2 + static_cast<int>(std::size(files)); ++k) EXPECT_EQ(cellText(k), files[k - 2].second) << k;
}

TEST_F(BrowserTest, scrolls_one_row_by_moving_the_cells) {
    makeList(45);
    // 39 steps right reach cell 39; one more shows entries 40 to 43 in the last row.
    std::vector<int> pressed(40, keyRight);
    windows.openWindow(kLeft, kTop, kRight, kBottom, nullptr);
    for (int key : pressed) keys.pressExtended(key - 256);
    keys.press(keyEscape);
    browseEntries(console, list, kLeft, kTop, kRight, kBottom);
    EXPECT_EQ(cellText(0), "F4.001      ");
    EXPECT_EQ(cellText(35), "F39.001     ");
    EXPECT_EQ(cellAttribute(35), 112) << "the entry left behind is drawn plain again";
    EXPECT_EQ(cellText(36), "F40.001     ");
    EXPECT_EQ(cellAttribute(36), 15);
    EXPECT_EQ(cellText(39), "F43.001     ");
    for (int k = 0; k < 40; ++k) {
        if (k != 36) {
            EXPECT_EQ(cellAttribute(k), 112) << k;
        }
    }
    EXPECT_EQ(text(10, 12, 12), "┌");
    EXPECT_EQ(text(21, 12, 12), "└") << "the frame is not moved with the cells";
}

TEST_F(BrowserTest, scrolls_back_one_row_at_the_top) {
    makeList(45);
    windows.openWindow(kLeft, kTop, kRight, kBottom, nullptr);
    for (int i = 0; i < 40; ++i) keys.pressExtended(77);  // to entry 40, first 4
    for (int i = 0; i < 10; ++i) keys.pressExtended(72);  // up to entry 0, first 0
    keys.press(keyEscape);
    browseEntries(console, list, kLeft, kTop, kRight, kBottom);
    EXPECT_EQ(cellText(0), "A:          ");
    EXPECT_EQ(cellAttribute(0), 15);
    EXPECT_EQ(cellText(4), "F4.001      ");
    EXPECT_EQ(cellText(39), "F39.001     ");
    EXPECT_EQ(cellAttribute(36), 112);
}

TEST_F(BrowserTest, a_page_down_draws_the_next_forty) {
    makeList(45);
    windows.openWindow(kLeft, kTop, kRight, kBottom, nullptr);
    for (int i = 0; i < 10; ++i) keys.pressExtended(77);
    keys.pressExtended(81);  // first 40, current 50 clamped to 44
    keys.press(keyEscape);
    browseEntries(console, list, kLeft, kTop, kRight, kBottom);
    EXPECT_EQ(cellText(0), "F40.001     ");
    EXPECT_EQ(cellText(4), "F44.001     ");
    EXPECT_EQ(cellAttribute(4), 15);
    EXPECT_EQ(cellText(5), std::string(12, ' '));
}

}  // namespace
