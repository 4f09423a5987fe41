// kavrel never loses a file: outputs land beside the input under names cut
// in the file-name part only, are written under a temporary name and take
// their name only when complete, and never replace the picture being read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gif_test_files.h"
#include "kavrel_test_support.h"
#include "started_program.h"

namespace {

class NothingLost : public ScratchFolderTest {
protected:
    static void writePicture(const std::string& name, int width = 40, int height = 20, bool interlaced = false) {
        TestPicture p;
        p.width = width;
        p.height = height;
        p.palette = greyPalette16();
        p.pixels = patternPixels(width, height, 16, 2);
        p.interlaced = interlaced;
        ASSERT_TRUE(writeGifWithGiflib(name, p));
    }

    // Every file below folder, hidden ones included, as paths relative to it.
    static std::vector<std::string> allFiles(const std::string& folder = ".") {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (!entry.is_directory()) names.push_back(entry.path().lexically_relative(folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(NothingLost, outputs_are_named_from_the_file_name_part_beside_the_input) {
    std::filesystem::create_directories("maps");
    std::filesystem::create_directories("dir.v2");
    std::filesystem::create_directories("work");
    writePicture("x.gif");
    writePicture("maps/x.gif");
    writePicture("dir.v2/x.gif");
    struct Case {
        std::string folder;
        std::vector<std::string> arguments;
        std::string written;
    };
    const Case cases[] = {
        {".", {"./x.gif"}, "./x.001"},
        {"work", {"../maps/x.gif"}, "maps/x.001"},
        {".", {"dir.v2/x"}, "dir.v2/x.001"},
        {".", {"x.gif", "dir.v2/out.fax"}, "dir.v2/out.001"},
        {".", {"x"}, "x.001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        const auto here = std::filesystem::current_path();
        std::filesystem::current_path(c.folder);
        RunResult run = runInProcess(c.arguments);
        std::filesystem::current_path(here);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(readFaxPicture(c.written).lines.size(), 20u);
        std::filesystem::remove(c.written);
    }
    EXPECT_EQ(allFiles(), (std::vector<std::string>{"dir.v2/x.gif", "maps/x.gif", "x.gif"}));
}

TEST_F(NothingLost, refuses_an_output_that_is_the_input_itself) {
    // A GIF picture named like kavrel's output, and links to it.
    writePicture("pic.001");
    ASSERT_EQ(::symlink("pic.001", "soft.001"), 0);
    ASSERT_EQ(::link("pic.001", "hard.001"), 0);
    const std::vector<uint8_t> picture = readBytes("pic.001");
    for (const auto& arguments : {std::vector<std::string>{"pic.001"}, std::vector<std::string>{"pic.001", "soft"},
                                  std::vector<std::string>{"pic.001", "hard"}}) {
        SCOPED_TRACE(arguments.back());
        RunResult run = runInProcess(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find("would replace the picture itself"), std::string::npos) << run.output;
        EXPECT_EQ(readBytes("pic.001"), picture);
    }
    EXPECT_EQ(allFiles(), (std::vector<std::string>{"hard.001", "pic.001", "soft.001"}));
}

TEST_F(NothingLost, a_failed_write_leaves_no_file_at_all) {
    // A file size limit of 8 KB: writes beyond it fail, or, where SIGXFSZ
    // is not ignored, that signal ends the run. Either way not even the
    // temporary files are left.
    for (bool interlaced : {false, true})
        for (bool xfszIgnored : {true, false}) {
            SCOPED_TRACE(std::to_string(interlaced) + std::to_string(xfszIgnored));
            writePicture("BIG.gif", 1600, 500, interlaced);
            const std::string setUp = std::string(xfszIgnored ? "trap '' XFSZ; " : "") + "ulimit -f 16; ";
            RunResult run = runProgram({"-s", "BIG"}, setUp);
            if (xfszIgnored) EXPECT_EQ(run.status, 1);
            else EXPECT_NE(run.status, 0);
            EXPECT_EQ(allFiles(), std::vector<std::string>{"BIG.gif"}) << run.output;
        }
}

TEST_F(NothingLost, a_full_disk_leaves_no_file_under_the_final_name) {
    // A disk with room for the picture and a few pages more.
    writePicture("BIG.gif", 1600, 300);
    const auto room = std::filesystem::file_size("BIG.gif") + 32 * 1024;
    std::filesystem::create_directories("small");
    if (::mount("tmpfs", "small", "tmpfs", 0, ("size=" + std::to_string(room)).c_str()) != 0)
        GTEST_SKIP() << "no small disk can be mounted here";
    std::error_code copied;
    std::filesystem::copy_file("BIG.gif", "small/BIG.gif", copied);
    std::filesystem::remove("BIG.gif");
    RunResult run = runProgram({"-6", "small/BIG"});
    const std::vector<std::string> left = allFiles("small");
    ::umount("small");
    ASSERT_FALSE(copied);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(left, std::vector<std::string>{"BIG.gif"}) << run.output;
}

TEST_F(NothingLost, a_run_ended_by_sigterm_leaves_its_output_whole_or_not_at_all) {
    writePicture("pic.gif", 1600, 1600, true);
    // Once the first pass file is being written, the run is ended; or once
    // a later pass is half begun.
    for (const char* shown : {"for output", "opening pic.gi3 for output"}) {
        SCOPED_TRACE(shown);
        StartedProgram kavrel({KAVREL_EXECUTABLE, {"-s", "-6", "pic"}});
        kavrel.readUntil(shown);
        kavrel.signal(SIGTERM);
        const int status = kavrel.wait();
        // The signal may also come after the files took their names, even
        // after the end of the run: then they are whole.
        const std::vector<std::string> left = allFiles();
        if (left.size() == 1) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
            EXPECT_EQ(left, std::vector<std::string>{"pic.gif"});
        } else {
            EXPECT_EQ(left, (std::vector<std::string>{"pic.b01", "pic.g01", "pic.gif", "pic.r01"}));
            for (const char* name : {"pic.r01", "pic.g01", "pic.b01"})
                EXPECT_EQ(readFaxPicture(name).lines.size(), 1600u) << name;
        }
        for (const std::string& name : left)
            if (name != "pic.gif") std::filesystem::remove(name);
    }
}

TEST_F(NothingLost, two_runs_at_once_leave_one_run_s_set_of_colour_files) {
    // Two pictures whose every component differs: each file tells its run.
    TestPicture a;
    a.width = a.height = 300;
    a.palette = greyPalette16();
    for (size_t k = 0; k < a.palette.size(); ++k) a.palette[k] = {uint8_t(16 * k), uint8_t(255 - 16 * k), uint8_t(8 * k)};
    a.pixels = patternPixels(300, 300, 16, 3);
    TestPicture b = a;
    for (Rgb& colour : b.palette) {
        colour.red ^= 0x80;
        colour.green ^= 0x80;
        colour.blue ^= 0x80;
    }
    ASSERT_TRUE(writeGifWithGiflib("a.gif", a));
    ASSERT_TRUE(writeGifWithGiflib("b.gif", b));
    const std::vector<std::string> colours = {".r01", ".g01", ".b01"};
    std::vector<std::vector<uint8_t>> setA, setB;
    ASSERT_EQ(runProgram({"-s", "a", "one"}).status, 0);
    ASSERT_EQ(runProgram({"-s", "b", "two"}).status, 0);
    for (const std::string& colour : colours) {
        setA.push_back(readBytes("one" + colour));
        setB.push_back(readBytes("two" + colour));
        ASSERT_NE(setA.back(), setB.back());
    }
    const std::string kavrel = shellQuoted(KAVREL_EXECUTABLE);
    for (int attempt = 0; attempt < 50; ++attempt) {
        RunResult both = runShellCommand(kavrel + " -s a out >/dev/null & " + kavrel +
                                         " -s b out >/dev/null & wait %1 && wait %2 && echo both");
        ASSERT_EQ(both.output, "both\n") << "attempt " << attempt;
        std::vector<std::vector<uint8_t>> left;
        for (const std::string& colour : colours) left.push_back(readBytes("out" + colour));
        ASSERT_TRUE(left == setA || left == setB) << "a mixed set after attempt " << attempt;
    }
}

TEST_F(NothingLost, help_and_version_say_what_kavrel_is) {
    RunResult help = runInProcess({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("Usage : kavrel"), std::string::npos);
    EXPECT_NE(help.output.find("option -w N"), std::string::npos);
    EXPECT_EQ(runInProcess({"-h"}).output, help.output);
    RunResult version = runInProcess({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "\nGIF->FAX converter V1.3\r\n");
    RunResult badWidth = runInProcess({"-w", "2000", "pic"});
    EXPECT_EQ(badWidth.status, 1);
    EXPECT_NE(badWidth.output.find("option -w takes a width of 16 to 1600 pixels"), std::string::npos);
    RunResult badMode = runInProcess({"--mode", "wefax120", "pic"});
    EXPECT_EQ(badMode.status, 1);
    EXPECT_NE(badMode.output.find("option --mode takes wefax576 or wefax288"), std::string::npos);
}

}  // namespace
