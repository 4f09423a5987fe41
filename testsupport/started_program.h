// A program started in the background by a test: the test reads what it
// writes until some text appears, sends it a signal and waits for its end.
// Whatever happens to the test, the program does not outlive it.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

struct ProgramStart {
    ProgramStart(std::string program, std::vector<std::string> arguments, std::string folder = "")
        : program(std::move(program)), arguments(std::move(arguments)), folder(std::move(folder)) {}

    std::string program;
    std::vector<std::string> arguments;
    std::string folder;                // working folder; the test's own when empty
    int input = -1;                    // standard input; /dev/null when -1
    bool inputIsTerminal = false;      // input is a terminal the program leads a new session on
    int output = -1;                   // standard output; a pipe readUntil reads when -1
    int errors = -1;                   // standard error; the test's own when -1
    unsigned long fileSizeLimit = 0;   // bytes a file may grow to (writes beyond fail); 0 no limit
};

class StartedProgram {
public:
    explicit StartedProgram(const ProgramStart& start);
    ~StartedProgram();  // a program still running is killed and reaped
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    pid_t pid() const { return child_; }  // -1 when it could not be started

    // Reads standard output until text has appeared in all read so far or
    // the program closed it; returns whether text appeared.
    bool readUntil(const std::string& text);
    const std::string& output() const { return output_; }

    void signal(int number);

    // Whether the program has ended, without waiting.
    bool ended();

    // Stops reading standard output, waits for the program's end and
    // returns its wait status.
    int wait();

private:
    pid_t child_ = -1;
    int pipe_ = -1;  // the reading end of standard output when it is a pipe
    bool reaped_ = false;
    int status_ = 0;
    std::string output_;
};
