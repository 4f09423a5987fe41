// kavrel's options and names, read from its arguments.
#pragma once

#include <span>
#include <string>

#include "conversion_state.h"

// Reads the options (-6, -s, -c, -m) and the GIF and fax names from the
// arguments that follow the program name. Options come first; the first
// other argument is the GIF name, the one after it the fax name.
void readArguments(std::span<const std::string> arguments, ConversionState& state);

// The argument up to its first ".", wherever that stands.
std::string nameBase(const std::string& argument);

// The value of -m: a decimal number from 40 to 600, else 0 (the optimum modul).
int modulValue(const std::string& text);
