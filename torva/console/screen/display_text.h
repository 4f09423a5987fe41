// Counting and cutting texts by the characters the screen shows. Texts for
// the console are UTF-8; a byte that begins no well-formed UTF-8 character
// counts as one character, as the console stores it as one code.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Byte length of the character at the start of text (1 for a stray byte).
size_t characterLength(std::string_view text);
size_t characterCount(std::string_view text);
// The first `count` characters (all of them when the text is shorter).
std::string_view firstCharacters(std::string_view text, size_t count);
// The last `count` characters (all of them when the text is shorter).
std::string_view lastCharacters(std::string_view text, size_t count);

// A name from the file system as the browser and the file panel show it:
// made safe to show, and cut to `limit` characters when longer, keeping a
// short extension: "weather_chart_north.001" is shown as "weather~.001".
// The file is always opened by its full name.
std::string shownName(std::string_view name, size_t limit);
