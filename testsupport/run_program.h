// Running a program or a shell command from a test and taking what it
// writes to standard output.
#pragma once

#include <string>
#include <vector>

struct RunResult {
    int status = -1;  // the exit status; -1 when it did not exit normally
    std::string output;
};

// Runs the command with /bin/sh; its standard output is captured (add
// "2>&1" to the command to take standard error as well).
RunResult runShellCommand(const std::string& command);

// The text quoted for the shell as one word, whatever it holds.
std::string shellQuoted(const std::string& text);

// The program with each argument as one word, after the shell commands in
// setUp ("ulimit -f 16; ", say); standard output and standard error captured.
RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& setUp = "");
