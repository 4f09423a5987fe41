// The terminal side of the key test, on a pseudo-terminal that a child
// process takes as its controlling terminal.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <gtest/gtest.h>

#include "terminal_keys.h"

namespace {

struct Pty {
    int master = -1;
    int slave = -1;
    Pty() { EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
    ~Pty() {
        ::close(master);
        ::close(slave);
    }
    bool canonical() const {
        termios mode{};
        ::tcgetattr(slave, &mode);
        return (mode.c_lflag & ICANON) && (mode.c_lflag & ECHO);
    }
};

// Runs body in a child process whose controlling terminal is the pty's
// slave (it leads a new session, so it owns the foreground); returns the
// child's wait status. body's result is the child's exit code.
int inTerminalSession(const Pty& pty, const std::function<int()>& body) {
    pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        if (::ioctl(pty.slave, TIOCSCTTY, 0) != 0) ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

bool keySeenWithin(const TerminalKeyTest& keys, int milliseconds) {
    for (int i = 0; i < milliseconds; ++i) {
        if (keys.keyWaiting()) return true;
        ::usleep(1000);
    }
    return false;
}

TEST(TerminalKeyTest, without_a_terminal_there_is_never_a_key) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    ASSERT_EQ(::write(pipe[1], "k", 1), 1);
    {
        TerminalKeyTest keys(pipe[0]);
        EXPECT_FALSE(keys.active());
        EXPECT_FALSE(keys.keyWaiting());
    }
    char c = 0;
    EXPECT_EQ(::read(pipe[0], &c, 1), 1);  // still there, unread
    ::close(pipe[0]);
    ::close(pipe[1]);
}

TEST(TerminalKeyTest, sees_a_single_key_at_once_leaves_it_unread_and_restores_the_terminal) {
    Pty pty;
    ASSERT_TRUE(pty.canonical());
    int status = inTerminalSession(pty, [&pty] {
        {
            TerminalKeyTest keys(pty.slave);
            if (!keys.active()) return 1;
            termios mode{};
            ::tcgetattr(pty.slave, &mode);
            if (mode.c_lflag & (ICANON | ECHO)) return 2;
            if (keys.keyWaiting()) return 3;
            // One key, no Enter.
            if (::write(pty.master, "k", 1) != 1) return 4;
            if (!keySeenWithin(keys, 2000)) return 5;
            if (!keys.keyWaiting()) return 6;  // testing does not take it
        }
        termios mode{};
        ::tcgetattr(pty.slave, &mode);
        if (!(mode.c_lflag & ICANON) || !(mode.c_lflag & ECHO)) return 7;
        // The key is still there for whoever reads the terminal next.
        mode.c_lflag &= ~static_cast<tcflag_t>(ICANON);
        mode.c_cc[VMIN] = 0;
        mode.c_cc[VTIME] = 10;
        ::tcsetattr(pty.slave, TCSANOW, &mode);
        char c = 0;
        if (::read(pty.slave, &c, 1) != 1 || c != 'k') return 8;
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TerminalKeyTest, interrupt_restores_the_terminal_and_still_ends_the_program) {
    Pty pty;
    int status = inTerminalSession(pty, [&pty] {
        TerminalKeyTest keys(pty.slave);
        if (!keys.active()) return 1;
        ::raise(SIGINT);
        return 2;
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_TRUE(pty.canonical());
}

TEST(TerminalKeyTest, a_background_job_leaves_the_terminal_alone) {
    Pty pty;
    int status = inTerminalSession(pty, [&pty] {
        pid_t job = ::fork();
        if (job == 0) {
            ::setpgid(0, 0);  // a process group of its own: not the foreground
            TerminalKeyTest keys(pty.slave);
            ::_exit(keys.active() ? 1 : 0);
        }
        int jobStatus = 0;
        ::waitpid(job, &jobStatus, 0);
        return WIFEXITED(jobStatus) ? WEXITSTATUS(jobStatus) : 3;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(pty.canonical());
}

}  // namespace
