// Code page 437, the character set of torva's screen cells and keys.
//
// Texts in the program's source are UTF-8; the console stores code page 437
// codes. These conversions connect the two, and give the terminal backend
// the Unicode glyph it draws for every code (the control codes 1..31 and
// 127 included, as the PC's screen shows them).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The mark shown for a character that code page 437 cannot show.
constexpr uint8_t kCp437Replacement = '?';

// The glyph drawn for a code; code 0 is drawn as a blank.
char32_t cp437ToUnicode(uint8_t code);
// The code of a Unicode character, or -1 when code page 437 has none.
// Characters below 128 keep their value, control characters included.
int unicodeToCp437(char32_t character);

// Decodes one UTF-8 character at the start of text. Returns the number of
// bytes it takes (1..4) and sets character; returns 0 when the bytes are not
// a well-formed UTF-8 character (overlong, surrogate, cut short, stray).
size_t decodeUtf8(std::string_view text, char32_t& character);

// UTF-8 text to codes. A byte that does not begin a well-formed UTF-8
// character is taken as a code as it stands, so a text that already holds
// codes (a line typed by the operator) passes unchanged; a character that
// code page 437 lacks becomes kCp437Replacement.
std::string utf8ToCp437(std::string_view utf8);
// Codes to UTF-8 (for names typed by the operator that go to the file system).
// Code 0 ends the text, as it ends a line typed at the console.
std::string cp437ToUtf8(std::string_view codes);

// Text from outside the program (file and directory names, which on Linux
// are any bytes) made safe to show through writeText: the result is UTF-8
// whose every character is a printable code page 437 character, one
// character for each character of the input. Control bytes, invalid UTF-8
// (each stray byte) and characters code page 437 lacks become
// kCp437Replacement, so a name can never move the cursor, ring the bell or
// reach the terminal as a control sequence.
std::string sanitizeOutsideText(std::string_view bytes);
