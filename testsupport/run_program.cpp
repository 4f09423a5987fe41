// Running programs from tests through the shell.
#include "run_program.h"

#include <sys/wait.h>

#include <cstdio>

RunResult runShellCommand(const std::string& command) {
    RunResult result;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) result.output.append(chunk, got);
    const int status = ::pclose(pipe);
    // A shell ended by a signal has no exit code and yields -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        // A single quote cannot be escaped inside single quotes, so the string is closed, an
        // escaped quote added and the string reopened: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& setUp) {
    // setUp goes in unquoted as shell text, so it must bring its own separator before the program
    // name.
    std::string command = setUp + shellQuoted(program);
    for (const std::string& argument : arguments) command += " " + shellQuoted(argument);
    return runShellCommand(command + " 2>&1");
}
