// dunmik never loses a file: it does not replace a file under a name it
// made itself, writes its GIF whole or not at all, refuses pictures no
// reader would take, and standard output going away never stops it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dunmik_driver.h"
#include "fax_fixture.h"
#include "file_bytes.h"
#include "giflib_reader.h"
#include "started_program.h"
#include "temporary_folder.h"

namespace {

struct RunResult {
    int status;
    std::string output;
};

// Runs the conversion inside this process through runDunmik, with a memory stream in place of
// standard output, so that a test gets status and text without starting the program.
RunResult run(const std::vector<std::string>& arguments) {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    int status = runDunmik(arguments, out, [] { return false; });
    // text and size are only up to date once the stream is flushed or closed; the buffer outlives
    // the stream and is freed below.
    std::fclose(out);
    RunResult result{status, std::string(text, size)};
    std::free(text);
    return result;
}

// A 64-grey picture from the fixed seed 5: a test calls randomRows with the same size, levels and
// seed to get the rows it expects in the GIF.
FaxFixture picture(int width, int height) {
    FaxFixture fixture;
    fixture.pixelsPerLine = static_cast<uint16_t>(width);
    fixture.pixelMode = pixelMode64Greys;
    for (const auto& row : randomRows(width, height, 64, 5)) appendLine(fixture, row);
    return fixture;
}

// The names in folder, hidden ones included.
std::vector<std::string> names(const std::string& folder) {
    std::vector<std::string> found;
    DIR* listing = ::opendir(folder.c_str());
    while (dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") found.push_back(name);
    }
    ::closedir(listing);
    // readdir gives names in no set order; sorted, they can be compared with a written-out list.
    std::sort(found.begin(), found.end());
    return found;
}

// dunmik started in folder with standard output on descriptor output.
ProgramStart dunmikIn(const std::string& folder, const std::vector<std::string>& arguments, int output) {
    ProgramStart start{DUNMIK_PROGRAM, arguments, folder};
    start.output = output;
    return start;
}

class NothingLost : public TestWithDirectory {};

TEST_F(NothingLost, a_gif_under_a_name_dunmik_made_is_never_replaced) {
    writeFaxFile(dir + "chart.001", picture(40, 30));
    // Twelve bytes that only begin like a GIF: a single byte changed by the refused run would show
    // in the comparison.
    const std::vector<uint8_t> original = {'G', 'I', 'F', '8', '9', 'a', 'c', 'o', 'l', 'o', 'u', 'r'};
    {
        std::FILE* f = std::fopen((dir + "chart.gif").c_str(), "wb");
        std::fwrite(original.data(), 1, original.size(), f);
        std::fclose(f);
    }
    RunResult refused = run({dir + "chart.001"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find(dir + "chart.gif gibt es schon; zum Überschreiben den GIF-Namen als zweites "
                                        "Argument angeben\n"),
              std::string::npos)
        << refused.output;
    EXPECT_EQ(readBytes(dir + "chart.gif"), original);

    // Named on the command line, it is replaced whole.
    RunResult given = run({dir + "chart.001", dir + "chart"});
    EXPECT_EQ(given.status, 0) << given.output;
    auto gif = slurpGif(dir + "chart.gif");
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->rows, randomRows(40, 30, 64, 5));
    // names lists hidden files too, so this also shows that neither run left a temporary file.
    EXPECT_EQ(names(dir), (std::vector<std::string>{"chart.001", "chart.gif"}));
}

TEST_F(NothingLost, a_picture_of_no_lines_or_no_pixels_gives_no_gif) {
    FaxFixture noLines;
    noLines.pixelsPerLine = 40;
    FaxFixture noPixels;
    noPixels.pixelsPerLine = 0;
    // Without version 3.3 one record is one line, so this picture has one line of no pixels. As
    // version 3.3 with 16 greys the single record would count as 1 / 4 = 0 lines, like the case
    // above.
    noPixels.version33 = false;
    noPixels.records.push_back({0x00});
    for (const FaxFixture& fixture : {noLines, noPixels}) {
        writeFaxFile(dir + "empty.001", fixture);
        RunResult result = run({dir + "empty.001"});
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.output.find("Bild ohne Zeilen oder ohne Bildpunkte, kein GIF geschrieben\n"),
                  std::string::npos)
            << result.output;
        EXPECT_EQ(names(dir), std::vector<std::string>{"empty.001"});
    }
}

TEST_F(NothingLost, standard_output_that_goes_away_does_not_stop_the_conversion) {
    writeFaxFile(dir + "pic.001", picture(300, 200));
    int output[2];
    // output[0] is the read end. It has to be closed before the program starts, or the pipe would
    // take in the text and no write would fail.
    ASSERT_EQ(::pipe(output), 0);
    ::close(output[0]);  // nobody reads: every write to standard output fails
    StartedProgram dunmik(dunmikIn(dir, {"pic.001"}, output[1]));
    ::close(output[1]);
    const int status = dunmik.wait();
    // A write to a pipe without readers raises SIGPIPE, which ends a process by default; this
    // check tells that from a normal exit.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    auto gif = slurpGif(dir + "pic.gif");
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->rows, randomRows(300, 200, 64, 5));
}

TEST_F(NothingLost, a_run_ended_by_sigterm_leaves_the_gif_whole_or_not_at_all) {
    writeFaxFile(dir + "pic.001", picture(1600, 1200));
    int output = ::open("/dev/null", O_WRONLY);
    StartedProgram dunmik(dunmikIn(dir, {"pic.001"}, output));
    ::close(output);
    // Ended once the GIF is being written under its temporary name, or
    // whenever it has ended by itself.
    while (!dunmik.ended()) {
        const auto now = names(dir);
        // rfind from position 0 matches only at the start, so a name with something behind
        // .pic.gif. counts and the finished pic.gif does not.
        if (std::any_of(now.begin(), now.end(), [](const std::string& n) { return n.rfind(".pic.gif.", 0) == 0; })) {
            dunmik.signal(SIGTERM);
            break;
        }
    }
    const int status = dunmik.wait();
    // The signal can come too late to stop the program, so both endings are accepted: death by
    // SIGTERM must leave the input alone, a normal end the finished GIF beside it.
    if (WIFSIGNALED(status)) {
        EXPECT_EQ(WTERMSIG(status), SIGTERM);
        EXPECT_EQ(names(dir), std::vector<std::string>{"pic.001"});
    } else {
        EXPECT_EQ(names(dir), (std::vector<std::string>{"pic.001", "pic.gif"}));
        EXPECT_TRUE(slurpGif(dir + "pic.gif"));
    }
}

}  // namespace
