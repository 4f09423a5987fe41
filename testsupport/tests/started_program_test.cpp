// A program started in the background: what it writes is read up to the
// text asked for, its end is told as a wait status, and a test that stops
// early leaves no process behind.
#include <sys/wait.h>

#include <cerrno>
#include <csignal>

#include <gtest/gtest.h>

#include "started_program.h"

namespace {

TEST(StartedProgram, reads_until_the_text_or_the_end_of_the_output_and_tells_the_exit_status) {
    StartedProgram program({"/bin/sh", {"-c", "echo first; echo second; exit 3"}});
    EXPECT_TRUE(program.readUntil("first"));
    EXPECT_FALSE(program.readUntil("never written"));
    EXPECT_EQ(program.output(), "first\nsecond\n");
    const int status = program.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
}

TEST(StartedProgram, a_signal_ends_the_program_and_the_status_says_by_which) {
    StartedProgram program({"/bin/sh", {"-c", "echo ready; exec sleep 100"}});
    ASSERT_TRUE(program.readUntil("ready"));
    EXPECT_FALSE(program.ended());
    program.signal(SIGTERM);
    const int status = program.wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(program.ended());
}

TEST(StartedProgram, a_program_still_running_at_the_end_of_the_test_is_killed_and_reaped) {
    pid_t pid = -1;
    {
        StartedProgram program({"/bin/sh", {"-c", "echo ready; exec sleep 100"}});
        ASSERT_TRUE(program.readUntil("ready"));
        pid = program.pid();
    }
    // Reaped, not only killed: no process, not even a zombie, has the id.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

}  // namespace
