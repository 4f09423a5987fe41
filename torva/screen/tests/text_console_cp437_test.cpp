// Code page 437 conversions and the sanitizing of names from outside.
#include <gtest/gtest.h>

#include <string>

#include "cp437.h"
#include "text_console.h"

namespace {

TEST(Cp437, glyphs_of_frame_and_german_characters) {
    struct Case { uint8_t code; char32_t glyph; };
    const Case cases[] = {{218, U'┌'}, {196, U'─'}, {191, U'┐'}, {179, U'│'}, {192, U'└'}, {217, U'┘'},
                          {129, U'ü'}, {132, U'ä'}, {148, U'ö'}, {142, U'Ä'}, {153, U'Ö'}, {154, U'Ü'},
                          {225, U'ß'}, {1, U'☺'},   {7, U'•'},   {127, U'⌂'}, {0, U' '},   {255, U'\u00A0'},
                          {'A', U'A'}};
    for (const Case& c : cases) {
        EXPECT_EQ(cp437ToUnicode(c.code), c.glyph) << int(c.code);
        if (c.code >= 128) {
            EXPECT_EQ(unicodeToCp437(c.glyph), c.code) << int(c.code);
        }
    }
}

TEST(Cp437, every_code_above_127_survives_the_round_trip) {
    for (int code = 128; code < 256; ++code) {
        const std::string codes(1, static_cast<char>(code));
        EXPECT_EQ(utf8ToCp437(cp437ToUtf8(codes)), codes) << code;
    }
}

TEST(Cp437, characters_without_a_code_become_the_replacement) {
    EXPECT_EQ(unicodeToCp437(U'€'), -1);
    EXPECT_EQ(utf8ToCp437("5 €"), "5 ?");
    EXPECT_EQ(utf8ToCp437("β"), "\xE1");  // the PC's sharp s serves for beta
}

TEST(Cp437, malformed_utf8_is_rejected_by_the_decoder) {
    const std::string malformed[] = {"\x80", "\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80",
                                     "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF", "\xE2\x94"};
    for (const std::string& bytes : malformed) {
        char32_t c;
        EXPECT_EQ(decodeUtf8(bytes, c), 0u) << testing::PrintToString(bytes);
    }
    char32_t c = 0;
    EXPECT_EQ(decodeUtf8("\xF0\x9F\x93\xA0", c), 4u);
    EXPECT_EQ(c, U'\U0001F4E0');
}

TEST(Cp437, typed_codes_go_to_utf8_up_to_a_zero) {
    const char typed[] = {'M', static_cast<char>(132), 'r', 'z', 0, 'x'};
    EXPECT_EQ(cp437ToUtf8(std::string_view(typed, sizeof typed)), "März");
}

// Every cell a sanitized name produces through writeText, and where the cursor ends.
struct Shown {
    std::string cells;
    int cursorX, cursorY;
};
Shown showName(const std::string& name) {
    TextConsole console;
    console.moveTo(1, 2);
    console.writeText("%s", sanitizeOutsideText(name).c_str());
    Shown shown{"", console.cursorX(), console.cursorY()};
    for (int column = 1; column < console.cursorX(); ++column)
        shown.cells += static_cast<char>(console.cell(column, 2).character);
    return shown;
}

TEST(Cp437Sanitize, outside_names_show_as_printable_characters_only) {
    struct Case { std::string name; std::string cells; };
    const Case cases[] = {
        {"FAX.001", "FAX.001"},
        {"Grüße.001", utf8ToCp437("Grüße.001")},
        {"a\x07" "b\x08" "c\x0A" "d\x0D" "e\x1B[2Jf\x7F", "a?b?c?d?e?[2Jf?"},
        {std::string("a\0b", 3), "a?b"},
        {"\xC3\x28x", "?(x"},           // a lead byte without its continuation
        {"\xFF\xFE", "??"},             // each stray byte is one mark
        {"\xE2\x82\xAC.001", "?.001"},  // euro: no code page 437 character
        {"\xE2\x99\xAA", "?"},          // a glyph of a control code (13) stays out
        {"\xC0\x8D", "??"},             // an overlong carriage return
    };
    for (const Case& c : cases) {
        const Shown shown = showName(c.name);
        EXPECT_EQ(shown.cells, c.cells) << testing::PrintToString(c.name);
        EXPECT_EQ(shown.cursorY, 2) << testing::PrintToString(c.name);
    }
}

TEST(Cp437Sanitize, no_single_byte_or_pair_reaches_the_screen_as_a_control_code) {
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; second += (first < 0xC0 ? 255 : 1)) {
            const std::string name{static_cast<char>(first), static_cast<char>(second)};
            for (char code : utf8ToCp437(sanitizeOutsideText(name))) {
                const auto c = static_cast<uint8_t>(code);
                ASSERT_TRUE(c >= 32 && c != 127) << first << "," << second << " gave " << int(c);
            }
        }
    }
}

}  // namespace
