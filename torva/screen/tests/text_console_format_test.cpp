// writeText's conversions: the cells a format and its values produce.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "cp437.h"
#include "text_console.h"

namespace {

// What writeText left on row 1, trailing blanks cut.
std::string written(const TextConsole& console) {
    std::string text;
    for (int column = 1; column <= TextConsole::kColumns; ++column)
        text += static_cast<char>(console.cell(column, 1).character);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

struct FormatCase {
    std::string expected;  // code page 437 codes, given in UTF-8 and converted
    std::string got;
};

std::string shown(void (*write)(TextConsole&)) {
    TextConsole console;
    write(console);
    return written(console);
}
// Each case is written by its own literal format, so the compiler checks it.
#define SHOW(...) shown([](TextConsole& console) { console.writeText(__VA_ARGS__); })

const char* volatile kNone = nullptr;  // hidden from the compiler's own check

TEST(TextConsoleFormat, conversions_widths_and_alignment) {
    const FormatCase cases[] = {
        {"  200", SHOW("%5u", 200u)},
        {"65535", SHOW("%5u", 65535u)},
        {"123456", SHOW("%5u", 123456u)},  // a width is a minimum
        {"4294967295", SHOW("%u", 4294967295u)},
        {"-42", SHOW("%d", -42)},
        {"|1193182  |", SHOW("|%d  |", 1193182)},
        {"   -1", SHOW("%5d", -1)},
        {"-1   |", SHOW("%-5d|", -1)},
        {"00042", SHOW("%05d", 42)},
        {"  1193182", SHOW("%9ld", 1193182L)},
        {"-2147483648", SHOW("%ld", static_cast<long>(INT_MIN))},
        {"9223372036854775807", SHOW("%ld", LONG_MAX)},
        {"3F8", SHOW("%X", 0x3F8u)},
        {"FAX.001     |", SHOW("%-12s|", "FAX.001")},
        {"     FAX.001", SHOW("%12s", "FAX.001")},
        {".\\FAX       |", SHOW(".\\%-10s|", "FAX")},
        {".\\..        |", SHOW(".\\%-10s|", "..")},
        {"Grüße       |", SHOW("%-12s|", "Grüße")},  // widths count cells, not bytes
        {"Datei : ABCDEFGHIJKLMNOP", SHOW("Datei : %s", "ABCDEFGHIJKLMNOP")},
        {"abc", SHOW("%.3s", "abcdef")},
        {"A:", SHOW("%c:", 'A')},
        {"    x|x    |", SHOW("%5c|%-5c|", 'x', 'x')},
        {"ä", SHOW("%c", 132)},  // %c takes a code
        {"100%", SHOW("100%%")},
        {"   ab|ab   |", SHOW("%*s|%-*s|", 5, "ab", 5, "ab")},
        {"ab   |", SHOW("%*s|", -5, "ab")},
        {"(null)", SHOW("%s", kNone)},
        {"| Dateiparameter : |", SHOW("| %s |", "Dateiparameter :")},
    };
    for (const FormatCase& c : cases) EXPECT_EQ(c.got, utf8ToCp437(c.expected));
}

TEST(TextConsoleFormat, huge_widths_are_bounded_by_the_screen) {
    TextConsole console;
    console.setWindow(1, 1, 10, 1);
    volatile int huge = INT_MAX;  // hidden from the compiler's own width check
    console.writeText("%999999999d|%*s|", 7, huge, "x");
    EXPECT_EQ(console.cell(10, 1).character, ' ');
    TextConsole whole;
    whole.writeText("%-2500s", "x");  // wraps and scrolls, never more than a screenful
    EXPECT_EQ(whole.cursorY(), 25);
}

TEST(TextConsoleFormat, unknown_conversions_are_shown_as_written) {
    // A format held in a variable, as the compiler cannot check it.
    const char* format = "%q|%";
    TextConsole console;
    console.writeText(format, 0);
    EXPECT_EQ(written(console), "%q|%");
}

TEST(TextConsoleFormat, codes_passed_as_text_are_kept) {
    // A line typed at the console holds codes, not UTF-8: "ä" is 132.
    const char typed[] = {'B', static_cast<char>(132), 'r', 0};
    TextConsole console;
    console.writeText("%s", typed);
    EXPECT_EQ(console.cell(2, 1).character, 132);
    EXPECT_EQ(console.cursorX(), 4);
}

}  // namespace
