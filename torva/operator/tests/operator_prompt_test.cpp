// The file prompt's path syntax and the DOS pattern matching of names.
#include <gtest/gtest.h>

#include "dos_prompt.h"

namespace {

TEST(PromptTest, splits_drive_directory_name_extension_and_pattern) {
    struct Case {
        const char* typed;
        int drive;
        const char* directory, *name, *extension, *pattern;
    };
    const Case cases[] = {
        {"", -1, "", "", "", "*.*"},
        {"   ", -1, "", "", "", "*.*"},
        {"*.001", -1, "", "*", ".001", "*.001"},
        {"  WETTER.001", -1, "", "WETTER", ".001", "WETTER.001"},
        {"C:\\FAX\\", 2, "\\FAX", "", "", "*.*"},
        {"c:fax\\*.r01", 2, "fax", "*", ".r01", "*.r01"},
        {"\\", -1, "\\", "", "", "*.*"},
        {"/", -1, "/", "", "", "*.*"},
        {"A:\\", 0, "\\", "", "", "*.*"},
        {"a:", 0, "", "", "", "*.*"},
        {"/home/funk/bilder/karte.001", -1, "/home/funk/bilder", "karte", ".001", "karte.001"},
        {"..\\archiv/alt\\", -1, "..\\archiv/alt", "", "", "*.*"},
        {"PIC", -1, "", "PIC", "", "PIC"},
        {".001", -1, "", "", ".001", "*.*"},  // only an extension: every file
        {"dir.x\\name", -1, "dir.x", "name", "", "name"},
        {"wetterkarte_nord.001", -1, "", "wetterkarte_nord", ".001", "wetterkarte_nord.001"},
        {"a.b.c", -1, "", "a.b", ".c", "a.b.c"},
        {"1:x", -1, "", "1:x", "", "1:x"},  // no letter: no drive
    };
    for (const Case& c : cases) {
        const PromptRequest request = parsePrompt(c.typed);
        EXPECT_EQ(request.drive, c.drive) << c.typed;
        EXPECT_EQ(request.directory, c.directory) << c.typed;
        EXPECT_EQ(request.name, c.name) << c.typed;
        EXPECT_EQ(request.extension, c.extension) << c.typed;
        EXPECT_EQ(request.pattern, c.pattern) << c.typed;
    }
}

TEST(PromptTest, matches_names_as_dos_does) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"karte.001", "*.*", true},
        {"README", "*.*", true},
        {"karte.001", "*.001", true},
        {"KARTE.001", "karte.001", true},
        {"karte.001", "KARTE.0?1", true},
        {"karte.002", "*.001", false},
        {"karte.0012", "*.001", false},
        {"PIC", "PIC", true},
        {"PIC.001", "PIC", false},  // a name without extension finds only that name
        {"PIC", "*", true},
        {"PIC.001", "*", false},
        {"PIC", "PIC.", true},
        {"AB", "AB??", true},  // ? at the end of a part also stands for nothing
        {"ABCD", "AB??", true},
        {"ABCDE", "AB??", false},
        {"AXB", "A?B", true},
        {"AB", "A?B", false},
        {"wetter_nord.r01", "*nord.?01", true},
        {"archive.tar.gz", "*.gz", true},
        {"archive.tar.gz", "archive.*", false},
        {"archive.tar.gz", "archive.tar.*", true},
        {"bild.001", "b*d*.0*", true},
        {"überblick.001", "?berblick.001", true},  // ? takes a whole character
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*a*c", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesPattern(c.name, c.pattern), c.matches) << c.name << " against " << c.pattern;
    }
}

}  // namespace
