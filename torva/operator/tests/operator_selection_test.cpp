// The D command in a real directory: prompt, listing, browser and file panel.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "browse_list.h"
#include "dos_drive.h"
#include "file_selection.h"
#include "key_codes.h"
#include "operator_fixture.h"

namespace {

class SelectionTest : public DirectoryTest {
protected:
    void SetUp() override {
        DirectoryTest::SetUp();
        console.setKeySource(&watched);
        console.setAttribute(31);
        console.clearWindow();
        ASSERT_TRUE(writeFaxPicture((directory / "bild.001").string(), 800, 5, false));
        std::filesystem::create_directory(directory / "FAX");
        ASSERT_TRUE(writeFaxPicture((directory / "FAX" / "karte.001").string(), 1200, 3, true));
        touch("notiz.txt");
        touch(".versteckt.001");
        ASSERT_EQ(mkfifo((directory / "rohr.001").c_str(), 0600), 0);
    }
    // Presses Right `steps` times and Enter in the browser.
    void pick(int steps) {
        for (int i = 0; i < steps; ++i) keys.pressExtended(77);
        keys.press(keyEnter);
    }
    std::vector<std::string> panel() const {
        return {text(10, 10, 71), text(11, 10, 71), text(12, 10, 71), text(13, 10, 71)};
    }
    static std::string padded(const std::string& line) {
        std::string result = line;
        const size_t shown = characterCountOf(line);
        if (shown < 62) result += std::string(62 - shown, ' ');
        return result;
    }
    static size_t characterCountOf(const std::string& utf8) {
        size_t count = 0;
        for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
        return count;
    }

    WatchedKeys watched{keys};
};

TEST_F(SelectionTest, lists_drives_directories_and_matching_files_and_describes_the_choice) {
    const Screen before = screen();
    std::string prompt, title, cells;
    watched.watch([&](int key) {
        if (key == 0) prompt = text(11, 18, 61) + "|" + text(12, 7, 14);
        if (key == 6) title = text(10, 12, 68), cells = text(11, 13, 68) + "|" + text(12, 13, 26);
    });
    keys.type("*.001\r");
    pick(4);  // A:, ., .., FAX, then bild.001
    selectPictureFile(session);

    EXPECT_EQ(prompt, "─ Name angeben : [Disk:] [Pfad] [Name.ext] ─|Datei : ");
    std::string path;
    ASSERT_TRUE(currentDosDirectory(path));
    EXPECT_NE(title.find(" " + path + " "), std::string::npos) << title;
    EXPECT_EQ(cells, "A:            .\\.           .\\..          .\\FAX        │|bild.001      ")
        << "hidden files, pipes and other extensions are not listed";

    EXPECT_EQ(session.currentPictureFile, 0);
    EXPECT_TRUE(session.pictureFile.isOpen());
    EXPECT_EQ(session.pictureFileName, "bild.001");
    EXPECT_EQ(panel(), (std::vector<std::string>{
                           padded("Datei : bild.001"),
                           padded("800 * 5 Pkte, Modul 288, 16 Graustufen"),
                           padded("Dateiformat Vers. 3.3"),
                           padded("Orientierung hor, von links nach rechts, von oben nach unten"),
                       }));
    EXPECT_TRUE(attributesAre(10, 10, 64, 112));
    EXPECT_EQ(windows.depth(), 0u);
    EXPECT_EQ(activeWindowCorner(), std::make_pair(1, 1));
    // Only the file panel's rows changed.
    const Screen after = screen();
    for (int row = 1; row <= 25; ++row) {
        if (row >= 10 && row <= 13) continue;
        for (int column = 1; column <= 80; ++column) {
            ASSERT_EQ(after[(row - 1) * 80 + column - 1], before[(row - 1) * 80 + column - 1]) << column << "," << row;
        }
    }
}

TEST_F(SelectionTest, a_typed_directory_is_found_without_regard_to_case) {
    keys.type("fax\\\r");
    pick(3);  // A:, ., .., karte.001
    selectPictureFile(session);
    EXPECT_EQ(std::filesystem::current_path(), directory / "FAX");
    EXPECT_EQ(session.pictureFileName, "karte.001");
    EXPECT_EQ(panel()[1], padded("1200 * 3 Pkte, Modul 288, 64 Graustufen"));
}

TEST_F(SelectionTest, choosing_directories_in_the_browser_moves_there) {
    keys.press(keyEnter);  // the empty prompt lists everything
    pick(3);               // FAX
    pick(2);               // .. back up
    pick(3);               // FAX again
    pick(3);               // karte.001
    selectPictureFile(session);
    EXPECT_EQ(std::filesystem::current_path(), directory / "FAX");
    EXPECT_EQ(session.pictureFileName, "karte.001");
    EXPECT_EQ(session.currentPictureFile, 0);
}

TEST_F(SelectionTest, a_listed_directory_is_entered_by_its_exact_name) {
    std::filesystem::create_directories(directory / "a\\b");
    std::filesystem::create_directories(directory / "a" / "b");
    keys.press(keyEnter);
    pick(4);  // A:, ., .., a, then a\b (read as a path it would lead into a/b)
    keys.press(keyEscape);
    selectPictureFile(session);
    EXPECT_EQ(std::filesystem::current_path(), directory / "a\\b");
}

TEST_F(SelectionTest, a_file_that_is_no_picture_is_refused_and_the_panel_keeps_the_last) {
    keys.type("bild.001\r");
    pick(4);
    selectPictureFile(session);
    const std::vector<std::string> described = panel();

    std::string message;
    watched.watch([&](int) { message = text(24, 24, 55); });
    keys.type("/" + directory.relative_path().string() + "/*.TXT\r");
    pick(4);
    keys.press(' ');  // for the message
    selectPictureFile(session);
    EXPECT_EQ(message, "keine gültige Fax-Datei         ");
    EXPECT_EQ(session.currentPictureFile, messageNoFaxFile);
    EXPECT_FALSE(session.pictureFile.isOpen()) << "the earlier picture is given up";
    EXPECT_EQ(session.pictureFileName, "notiz.txt");
    EXPECT_EQ(panel(), described);
    EXPECT_EQ(text(24, 24, 55), std::string(32, ' '));
    EXPECT_EQ(windows.depth(), 0u);
}

TEST_F(SelectionTest, escape_in_the_browser_changes_nothing) {
    const Screen before = screen();
    keys.press(keyEnter);
    keys.pressExtended(77);
    keys.press(keyEscape);
    selectPictureFile(session);
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(session.currentPictureFile, messageChooseFileFirst);
    EXPECT_EQ(windows.depth(), 0u);
}

TEST_F(SelectionTest, long_names_are_shown_shortened_and_opened_whole) {
    ASSERT_TRUE(writeFaxPicture((directory / "wetterkarte_nord_atlantik.001").string(), 640, 2, false));
    std::string cell;
    const std::string typed = "wetter*.001\r";
    watched.watch([&](int key) {
        if (key == static_cast<int>(typed.size())) cell = text(12, 13, 24);
    });
    keys.type(typed);
    pick(4);  // A:, ., .., FAX, then the picture
    selectPictureFile(session);
    EXPECT_EQ(cell, "wetter~1.001");
    EXPECT_EQ(session.currentPictureFile, 0);
    EXPECT_EQ(session.pictureFileName, "wetterkarte_nord_atlantik.001");
    EXPECT_EQ(panel()[0], padded("Datei : wetterk~.001"));
}

TEST_F(SelectionTest, a_long_directory_is_shortened_in_the_title_and_listed) {
    const std::filesystem::path deep = directory / "funkbilder_archiv" / "wetterkarten_2026" / "dezember";
    std::filesystem::create_directories(deep);
    ASSERT_TRUE(writeFaxPicture((deep / "nord.001").string(), 640, 2, false));
    std::string title;
    const std::string typed = "funkbilder_archiv\\wetterkarten_2026\\dezember\\\r";
    watched.watch([&](int key) {
        if (key == static_cast<int>(typed.size())) title = text(10, 12, 68);
    });
    keys.type(typed);
    pick(3);
    selectPictureFile(session);
    EXPECT_NE(title.find(" A:\\...\\wetterkarten_2026\\dezember "), std::string::npos) << title;
    EXPECT_EQ(session.pictureFileName, "nord.001");
}

TEST_F(SelectionTest, the_root_has_no_dot_entries) {
    keys.type("\\\r");
    keys.press(keyEscape);
    std::string second;
    watched.watch([&](int key) {
        if (key == 2) second = text(11, 27, 28);
    });
    selectPictureFile(session);
    EXPECT_EQ(std::filesystem::current_path(), "/");
    EXPECT_EQ(second, ".\\");
    BrowseList list;
    buildBrowseList(list, "*.*");
    for (int i = 0; i < list.count(); ++i) {
        EXPECT_NE(list.entryAt(i)->name, ".");
        EXPECT_NE(list.entryAt(i)->name, "..");
    }
}

TEST_F(SelectionTest, the_list_holds_drives_then_directories_then_files) {
    std::filesystem::create_directory(directory / "alt");
    touch("Zettel.001");
    BrowseList list;
    EXPECT_EQ(buildBrowseList(list, "*.*"), 8);
    const std::pair<const char*, EntryKind> expected[] = {
        {"A:", EntryKind::drive},          {".", EntryKind::directory},      {"..", EntryKind::directory},
        {"alt", EntryKind::directory},     {"FAX", EntryKind::directory},    {"bild.001", EntryKind::file},
        {"notiz.txt", EntryKind::file},    {"Zettel.001", EntryKind::file},
    };
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(list.entryAt(i)->name, expected[i].first);
        EXPECT_EQ(list.entryAt(i)->kind, expected[i].second);
        EXPECT_EQ(list.entryAt(i)->index, i);
    }
    EXPECT_EQ(list.entryAt(8), nullptr);
    EXPECT_EQ(list.entryAt(-1), nullptr);
}

}  // namespace
