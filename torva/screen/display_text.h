// Counting and cutting texts by the characters the screen shows. Texts for
// the console are UTF-8; a byte that begins no well-formed UTF-8 character
// counts as one character, as the console stores it as one code.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Byte length of the character at the start of text (1 for a stray byte).
size_t characterLength(std::string_view text);
size_t characterCount(std::string_view text);
// The first `count` characters (all of them when the text is shorter).
std::string_view firstCharacters(std::string_view text, size_t count);
// The last `count` characters (all of them when the text is shorter).
std::string_view lastCharacters(std::string_view text, size_t count);

// A name from the file system as the browser and the file panel show it:
// made safe to show, and cut to `limit` characters when longer, keeping a
// short extension, with `mark` where the cut is: "weather_chart_north.001"
// is shown as "weather~.001", with the mark "~1" as "weathe~1.001". The file
// is always opened by its full name.
std::string shownName(std::string_view name, size_t limit, std::string_view mark = "~");

// Whether a name has the form of a PC disk's names: up to 8 characters,
// or up to 8, a dot and up to 3 more; "." and ".." too.
bool isDosName(std::string_view name);

// Names listed together, in listing order, as the browser shows them: a
// name that fits `limit` or has the PC's 8.3 form is shown whole (made safe
// to show), a longer one is cut by shownName with a numbered mark, ~1, ~2
// and so on, the lowest number that gives a name not shown in the listing:
// "picture_archive_2023" and "picture_archive_2024" at 10 characters are
// "picture_~1" and "picture_~2". So no two names of a listing look alike.
std::vector<std::string> distinctShownNames(const std::vector<std::string>& names, size_t limit);
