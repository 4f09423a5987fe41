// Starting a program in the background with fork and exec.
#include "started_program.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <gtest/gtest.h>

StartedProgram::StartedProgram(const ProgramStart& start) {
    // Everything the child needs is made before the fork: between fork and
    // exec only system calls are safe in a process that may have threads.
    std::vector<char*> argv{const_cast<char*>(start.program.c_str())};
    for (const std::string& argument : start.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int output[2] = {-1, start.output};
    if (start.output < 0 && ::pipe2(output, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe for the standard output of " << start.program;
        return;
    }
    child_ = ::fork();
    if (child_ == 0) {
        if (!start.folder.empty() && ::chdir(start.folder.c_str()) != 0) ::_exit(91);
        const int input = start.input >= 0 ? start.input : ::open("/dev/null", O_RDONLY);
        if (start.inputIsTerminal) {
            ::setsid();
            ::ioctl(input, TIOCSCTTY, 0);
        }
        ::dup2(input, 0);
        ::dup2(output[1], 1);
        if (start.errors >= 0) ::dup2(start.errors, 2);
        if (start.fileSizeLimit != 0) {
            ::signal(SIGXFSZ, SIG_IGN);  // writes beyond the limit fail instead
            const rlimit limit{start.fileSizeLimit, start.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execv(start.program.c_str(), argv.data());
        ::_exit(92);
    }
    if (start.output < 0) {
        ::close(output[1]);
        pipe_ = output[0];
    }
    if (child_ < 0) ADD_FAILURE() << start.program << " could not be started";
}

StartedProgram::~StartedProgram() {
    if (child_ > 0 && !reaped_) {
        ::kill(child_, SIGKILL);
        wait();
    }
    if (pipe_ >= 0) ::close(pipe_);
}

bool StartedProgram::readUntil(const std::string& text) {
    char chunk[256];
    ssize_t got;
    while (output_.find(text) == std::string::npos) {
        if (pipe_ < 0 || (got = ::read(pipe_, chunk, sizeof chunk)) <= 0) return false;
        output_.append(chunk, static_cast<size_t>(got));
    }
    return true;
}

void StartedProgram::signal(int number) {
    if (child_ > 0 && !reaped_) ::kill(child_, number);
}

bool StartedProgram::ended() {
    if (child_ > 0 && !reaped_ && ::waitpid(child_, &status_, WNOHANG) == child_) reaped_ = true;
    return reaped_;
}

int StartedProgram::wait() {
    // Nobody reads any more: a program still writing is not left blocked on a full pipe.
    if (pipe_ >= 0) {
        ::close(pipe_);
        pipe_ = -1;
    }
    if (child_ > 0 && !reaped_) {
        pid_t waited;
        while ((waited = ::waitpid(child_, &status_, 0)) < 0 && errno == EINTR) {
        }
        if (waited != child_) ADD_FAILURE() << "the end of process " << child_ << " could not be waited for";
        reaped_ = true;
    }
    return status_;
}
