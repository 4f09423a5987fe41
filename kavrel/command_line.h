// kavrel's options and names, read from its arguments.
#pragma once

#include <span>
#include <string>

#include "conversion_state.h"

// What the command line asks for.
enum class Request { convert, help, version, badWidth, badMode };

// Reads the options (-6, -s, -c, -m, -w, --mode) and the picture and fax
// names from the arguments that follow the program name. Options come
// first; the first other argument is the picture name, the one after it the
// fax name. -h or --help and --version among the options ask for the usage
// or the version. --mode wefax576 or wefax288 (also --mode=NAME) asks for
// the modul of that mode's IOC and 64 greys, as -m576 -6 or -m288 -6 do; an
// -m after it changes the modul.
Request readArguments(std::span<const std::string> arguments, ConversionState& state);

// How many of the leading options are -w or --mode and their values: they do
// not count against the five arguments kavrel takes.
size_t extraArguments(std::span<const std::string> arguments);

// The argument up to the first "." of its file-name part.
std::string nameBase(const std::string& argument);

// The value of -m: a decimal number from 40 to 600, else 0 (the optimum modul).
int modulValue(const std::string& text);

// The value of -w: a decimal number from 16 to 1600, else 0.
int widthValue(const std::string& text);
