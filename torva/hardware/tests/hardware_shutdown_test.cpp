// The one cleanup path, on every way out of the program (each in a child process).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "shutdown.h"

namespace {

int reportFd = -1;
void firstAction() {
    ssize_t ignored = write(reportFd, "1", 1);
    (void)ignored;
}
void secondAction() {
    ssize_t ignored = write(reportFd, "2", 1);
    (void)ignored;
}

enum class WayOut { returnFromMain, sigterm, sighup, sigint, escapingException, cleanupTwice };

// Runs `way` in a child with two actions registered; returns what the actions reported and the wait status.
std::pair<std::string, int> endChild(WayOut way) {
    int report[2];
    if (pipe(report) != 0) return {"pipe failed", 0};
    pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        reportFd = report[1];
        installShutdownHandlers();
        addCleanup(firstAction);
        addCleanup(secondAction);
        switch (way) {
            case WayOut::returnFromMain: std::exit(0);
            case WayOut::sigterm: raise(SIGTERM); break;
            case WayOut::sighup: raise(SIGHUP); break;
            case WayOut::sigint: raise(SIGINT); break;
            case WayOut::escapingException:
                // Escapes its thread (the test framework would catch it on this one).
                std::thread([] { throw std::runtime_error("escapes"); }).join();
                break;
            case WayOut::cleanupTwice:
                runCleanups();
                runCleanups();
                std::exit(0);
        }
        _exit(99);  // not reached: each way ends the program
    }
    close(report[1]);
    std::string reported;
    char buffer[16];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) reported.append(buffer, static_cast<size_t>(n));
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return {reported, status};
}

TEST(Shutdown, every_way_out_runs_the_actions_once_newest_first) {
    struct Case {
        WayOut way;
        const char* name;
        int signal;  // 0: a normal exit with status 0
    };
    const Case cases[] = {
        {WayOut::returnFromMain, "exit", 0},           {WayOut::sigterm, "SIGTERM", SIGTERM},
        {WayOut::sighup, "SIGHUP", SIGHUP},            {WayOut::sigint, "SIGINT", SIGINT},
        {WayOut::escapingException, "exception", SIGABRT}, {WayOut::cleanupTwice, "cleanup twice", 0},
    };
    for (const Case& c : cases) {
        auto [reported, status] = endChild(c.way);
        EXPECT_EQ(reported, "21") << c.name;
        if (c.signal == 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << " status " << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.name << " status " << status;
        }
    }
}

// A signal handled on a second thread while the first is in the middle of
// the cleanup (the terminal closed: the hang-up on one thread, the failed
// read raising it on the other) waits for it before the program ends: the
// WAV being named is named. So does a signal that comes while the normal
// way out does such work itself in a CleanupSection.
std::atomic<bool> slowWorkStarted{false};
void slowWork() {
    slowWorkStarted = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ssize_t ignored = write(reportFd, "done", 4);
    (void)ignored;
}

TEST(Shutdown, the_program_ends_only_when_the_cleanup_on_another_thread_is_done) {
    for (const bool inSection : {false, true}) {
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        pid_t child = fork();
        if (child == 0) {
            close(report[0]);
            reportFd = report[1];
            installShutdownHandlers();
            std::thread other;
            if (inSection) {
                other = std::thread([] {
                    CleanupSection completing;
                    slowWork();
                });
            } else {
                addCleanup(slowWork);
                other = std::thread([] { raise(SIGTERM); });
            }
            while (!slowWorkStarted) std::this_thread::yield();
            raise(SIGTERM);
            other.join();
            _exit(99);
        }
        close(report[1]);
        std::string reported;
        char buffer[16];
        for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
            reported.append(buffer, static_cast<size_t>(n));
        close(report[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(reported, "done") << (inSection ? "section" : "action");
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    }
}

// While a transmission catches them, the signals that ask to stop are only
// recorded: each at once, or under finishFirst the first SIGINT as a wish
// to end the picture cleanly and a second one (or any other) at once.
TEST(Shutdown, caught_interrupts_are_only_recorded) {
    struct Case {
        const char* name;
        Interrupts how;
        std::vector<int> signals;
        bool finish, stop;
    };
    const Case cases[] = {
        {"SIGINT", Interrupts::stopAtOnce, {SIGINT}, false, true},
        {"SIGTERM", Interrupts::stopAtOnce, {SIGTERM}, false, true},
        {"SIGHUP", Interrupts::stopAtOnce, {SIGHUP}, false, true},
        {"SIGQUIT", Interrupts::stopAtOnce, {SIGQUIT}, false, true},
        {"first SIGINT", Interrupts::finishFirst, {SIGINT}, true, false},
        {"second SIGINT", Interrupts::finishFirst, {SIGINT, SIGINT}, true, true},
        {"SIGTERM after SIGINT", Interrupts::finishFirst, {SIGINT, SIGTERM}, true, true},
        {"SIGHUP alone", Interrupts::finishFirst, {SIGHUP}, false, true},
    };
    for (const Case& c : cases) {
        pid_t child = fork();
        if (child == 0) {
            installShutdownHandlers();
            catchInterrupts(c.how);
            for (int signal : c.signals) raise(signal);
            _exit((finishRequested() ? 1 : 0) | (interruptRequested() ? 2 : 0));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << c.name << " status " << status;
        EXPECT_EQ(WEXITSTATUS(status), (c.finish ? 1 : 0) | (c.stop ? 2 : 0)) << c.name;
    }
}

}  // namespace
