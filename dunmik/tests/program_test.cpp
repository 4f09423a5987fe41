// The dunmik program itself: started as a process, in its own working
// directory, with and without a terminal.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fax_fixture.h"
#include "file_bytes.h"
#include "temporary_folder.h"
#include "giflib_reader.h"
#include "started_program.h"

namespace {

struct Started {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string output;
};

// dunmik in folder.
ProgramStart dunmik(const std::vector<std::string>& arguments, const std::string& folder) {
    return {DUNMIK_PROGRAM, arguments, folder};
}

// Its standard output: stdout.txt in its folder.
int outputFile(const ProgramStart& start) {
    // The folder has to end in a slash. O_TRUNC empties the file, so several runs in one folder do
    // not mix their output.
    return ::open((start.folder + "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

// Runs it to its end; its standard output is taken from stdout.txt.
Started start(ProgramStart program) {
    // program is a copy, so the descriptor set here does not reach the caller's options.
    program.output = outputFile(program);
    StartedProgram child(program);
    ::close(program.output);
    // stdout.txt is complete only after the program has ended, so the wait comes before the
    // reading.
    const int status = child.wait();
    auto bytes = readBytes(program.folder + "stdout.txt");
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(bytes.begin(), bytes.end())};
}

// True only if the terminal both gathers input into lines and echoes it; a failed tcgetattr also
// gives false.
bool canonical(int terminal) {
    termios mode{};
    return ::tcgetattr(terminal, &mode) == 0 && (mode.c_lflag & ICANON) && (mode.c_lflag & ECHO);
}

FaxFixture greyPicture(int width, int height, unsigned seed) {
    FaxFixture fixture;
    fixture.pixelsPerLine = static_cast<uint16_t>(width);
    fixture.pixelMode = pixelMode64Greys;
    for (const auto& row : randomRows(width, height, 64, seed)) appendLine(fixture, row);
    return fixture;
}

class ProgramTest : public TestWithDirectory {};

TEST_F(ProgramTest, converts_a_file_in_its_working_directory_and_exits_zero) {
    writeFaxFile(dir + "PIC.FAX", greyPicture(40, 30, 1));
    Started run = start(dunmik({"PIC.FAX"}, dir));
    EXPECT_EQ(run.status, 0);
    // The whole text is compared, down to the single * without a line end. greyPicture does not
    // set the Modul value, which comes from the fixture's own default.
    EXPECT_EQ(run.output, "opening PIC.FAX for input\r\n"
                          "   40 Pkte pro Zeile,    30 Zeilen\r\n"
                          "Modul =  576, 64 Graustufen, Format Vers. 3.3\r\n"
                          "Orientierg. = vert ; von  links nach rechts,  von   oben nach  unten\r\n"
                          "opening PIC.gif for output\r\n*");
    auto gif = slurpGif(dir + "PIC.gif");
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->rows, randomRows(40, 30, 64, 1));
}

TEST_F(ProgramTest, without_arguments_shows_usage_and_exits_one) {
    Started run = start(dunmik({}, dir));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Usage : dunmik fax_file [gif_file]\r\n"), std::string::npos);
}

TEST_F(ProgramTest, help_and_version_exit_zero) {
    for (const char* option : {"-h", "--help"}) {
        Started run = start(dunmik({option}, dir));
        EXPECT_EQ(run.status, 0) << option;
        for (const char* part : {"usage: dunmik fax_file [gif_file]", "--version", "Exit status"})
            EXPECT_NE(run.output.find(part), std::string::npos) << option << ": " << part;
    }
    Started version = start(dunmik({"--version"}, dir));
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "dunmik 1.2\n");
}

TEST_F(ProgramTest, a_missing_input_says_so_in_german_utf8_and_exits_one) {
    Started run = start(dunmik({"NONE.FAX"}, dir));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "opening NONE.FAX for input\r\nDatei nicht gefunden\n");
}

TEST_F(ProgramTest, a_gif_that_cannot_be_written_whole_is_a_failure) {
    writeFaxFile(dir + "BIG.FAX", greyPicture(200, 200, 2));
    ProgramStart options = dunmik({"BIG.FAX"}, dir);
    options.fileSizeLimit = 8192;  // room for the header, not for the picture
    Started run = start(options);
    EXPECT_EQ(run.status, 1);
    const std::string tail = "Fehler beim Disk-Zugriff\n";
    // Without this check a shorter output would make the subtraction below wrap around, and substr
    // would throw.
    ASSERT_GE(run.output.size(), tail.size());
    EXPECT_EQ(run.output.substr(run.output.size() - tail.size()), tail);
}

TEST_F(ProgramTest, a_key_on_the_terminal_ends_the_conversion_and_the_terminal_is_restored) {
    FaxFixture fixture = greyPicture(50, 20, 3);
    fixture.version33 = false;
    fixture.pixelMode = pixelMode16Greys;
    // greyPicture has appended its lines as 64 greys; they are dropped, and the 16-grey rows go in
    // after mode and version are set, as appendLine is given the fixture.
    fixture.records.clear();
    const auto rows = randomRows(50, 20, 16, 3);
    for (const auto& row : rows) appendLine(fixture, row);
    writeFaxFile(dir + "KEY.FAX", fixture);

    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    // The key is typed before the conversion starts, so the first test finds it.
    ASSERT_EQ(::write(master, "x\n", 2), 2);
    // A new terminal is in line mode and reports input only once a line is complete, which is why
    // the key is followed by a newline.
    pollfd ready{slave, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 2000), 1);

    ProgramStart options = dunmik({"KEY.FAX"}, dir);
    options.input = slave;
    options.inputIsTerminal = true;
    Started run = start(options);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("opening KEY.gif for output\r\n*"), std::string::npos);
    // The GIF still states the full height of 20, while only the first row is in it: the key is
    // noticed after one line.
    int height = 0;
    auto read = readGifRows(dir + "KEY.gif", &height);
    EXPECT_EQ(height, 20);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0], rows[0]);

    EXPECT_TRUE(canonical(slave));
    // Two bytes are read into three zeroed ones, so the text stays terminated for the comparison.
    char typed[3] = {};
    // Bounds the wait: had the program swallowed the key, the read below would block for good.
    ASSERT_EQ(::poll(&ready, 1, 2000), 1);
    EXPECT_EQ(::read(slave, typed, 2), 2);  // left for the shell
    EXPECT_STREQ(typed, "x\n");
    ::close(master);
    ::close(slave);
}

TEST_F(ProgramTest, ctrl_c_while_converting_restores_the_terminal_and_ends_by_the_signal) {
    // Wide enough that the conversion is still running when Ctrl-C comes.
    FaxFixture fixture;
    // The largest width the 16-bit field can hold.
    fixture.pixelsPerLine = 65535;
    fixture.pixelMode = pixelMode64Greys;
    const auto rows = randomRows(65535, 8, 64, 4);
    for (int y = 0; y < 400; ++y) appendLine(fixture, rows[y % rows.size()]);
    writeFaxFile(dir + "WIDE.FAX", fixture);

    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ProgramStart options = dunmik({"WIDE.FAX"}, dir);
    options.input = slave;
    options.inputIsTerminal = true;
    options.output = outputFile(options);
    // Started directly and not through start(), which would wait for the program's end before
    // Ctrl-C could be typed.
    StartedProgram child(options);
    ::close(options.output);
    // Wait until the program has put the terminal into single-key mode.
    for (int i = 0; i < 5000 && canonical(slave); ++i) ::usleep(1000);
    // The loop above gives up after 5000 waits of 1 ms, about 5 seconds.
    ASSERT_FALSE(canonical(slave)) << "the terminal never left line mode";
    // Byte 3 written at the master side is Ctrl-C to the terminal, which turns it into SIGINT as
    // long as the program's single-key mode leaves the signal keys (ISIG) on.
    ASSERT_EQ(::write(master, "\x03", 1), 1);
    const int status = child.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << "the conversion finished before Ctrl-C";
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    // The slave is still open in this process, so its mode can be read after the program's death.
    EXPECT_TRUE(canonical(slave));
    ::close(master);
    ::close(slave);
}

}  // namespace
