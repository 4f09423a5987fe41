// Staged outputs: the temporaries that killed runs leave are cleared away.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "file_bytes.h"
#include "staged_file.h"
#include "temporary_folder.h"

namespace {

// A process number that is surely gone: a child that has ended and been
// waited for.
pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

class LiveChild {
public:
    LiveChild() : pid_(::fork()) {
        if (pid_ == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    ~LiveChild() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_;
};

class StagedFiles : public InTemporaryFolder {};

TEST_F(StagedFiles, a_new_output_removes_the_temporaries_of_ended_runs_of_its_name) {
    const std::string dead = std::to_string(endedProcess());
    LiveChild live;
    const std::string alive = std::to_string(live.pid());
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {".chart.001." + dead + "-0", true},
        {".chart.001." + dead + "-17", true},
        {".chart.001." + alive + "-0", false},  // its run still writes it
        {".chart.002." + dead + "-0", false},   // another output's
        {".chart.001." + dead + "-0x", false},  // not exactly our pattern
        {".chart.001." + dead, false},
        {"chart.001." + dead + "-0", false},
    };
    for (const Case& c : cases) ASSERT_TRUE(writeBytes(c.name, {1, 2, 3}));
    // A link of our pattern is not followed, nor removed.
    ASSERT_TRUE(writeBytes("kept", {4}));
    std::filesystem::create_symlink("kept", ".chart.001." + dead + "-9");

    StagedFile staged;
    ASSERT_TRUE(staged.begin("chart.001"));
    for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(c.name), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_symlink(".chart.001." + dead + "-9"));
    EXPECT_TRUE(std::filesystem::exists("kept"));
    EXPECT_TRUE(std::filesystem::exists(staged.writeName()));

    // The next output into the folder clears its own, from the same listing.
    StagedFile other;
    ASSERT_TRUE(other.begin("chart.002"));
    EXPECT_FALSE(std::filesystem::exists(".chart.002." + dead + "-0"));
}

TEST_F(StagedFiles, temporaries_in_the_output_folder_are_the_ones_cleared) {
    std::filesystem::create_directory("out");
    const std::string stale = ".x.wav." + std::to_string(endedProcess()) + "-3";
    ASSERT_TRUE(writeBytes("out/" + stale, {1}));
    ASSERT_TRUE(writeBytes(stale, {1}));
    StagedFile staged;
    ASSERT_TRUE(staged.begin("out/x.wav"));
    EXPECT_FALSE(std::filesystem::exists("out/" + stale));
    EXPECT_TRUE(std::filesystem::exists(stale));
}

}  // namespace
