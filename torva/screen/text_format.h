// The printf conversions of the console's writeText, producing code page 437.
//
// %d, %i, %u, %x, %X with the length modifiers h, l and ll; %s; %c; %%;
// flags "-", "0", "+", " ", "#"; widths and precisions, also given as "*".
// The format and %s texts are UTF-8 (see utf8ToCp437); widths and
// precisions count characters, that is screen cells. %c takes a code.
// Widths and precisions are limited to a screenful, so no format can make
// a conversion take unbounded memory.
#pragma once

#include <cstdarg>
#include <string>

std::string formatCp437(const char* format, va_list args);
