// The whole kavrel run from its arguments to its exit status, callable in
// process by the program, the tests and the fuzz target.
#pragma once

#include <cstdio>
#include <span>
#include <string>

// arguments are those after the program name; every line kavrel prints goes
// to messages. Returns the exit status: 0 when every row of the picture was
// converted and written (or the colour map listed), 1 for usage, memory and
// input failures, pictures that end early or are corrupt, and output files
// that could not be written completely.
int runKavrel(std::span<const std::string> arguments, std::FILE* messages);
