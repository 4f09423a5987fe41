// The whole kavrel run from its arguments to its exit status, callable in
// process by the program, the tests and the fuzz target.
#pragma once

#include <cstdio>
#include <span>
#include <string>

// arguments are those after the program name; every line kavrel prints goes
// to messages. Returns the exit status: 1 for usage, memory and input
// failures, 0 otherwise.
int runKavrel(std::span<const std::string> arguments, std::FILE* messages);
