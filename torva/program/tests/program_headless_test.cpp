// torva --send and --test-signal as an operator runs them: the transmitter
// key only on the air, refused and failed runs that leave an existing WAV
// as it was, a full disk and a reader that goes away, the transmit
// parameters of the command line, an interrupted run, and --help.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "operator_fixture.h"
#include "run_program.h"
#include "settings_file.h"
#include "started_program.h"
#include "temporary_folder.h"

namespace {

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// TORVA.CFG with a serial port (by default 0x3F8, /dev/ttyS0) set for the
// key, else the defaults.
std::string settingsWithPtt(uint16_t pttPort = 0x3F8) {
    HardwareSettings hardware;
    hardware.pttPort = pttPort;
    const SettingsBytes bytes = encodeSettings(hardware, TransmitParameters{});
    return std::string(bytes.begin(), bytes.end());
}

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(writeFaxPicture(path("chart.001"), 200, 20, false));
        writeText(directory / "TORVA.CFG", settingsWithPtt());
    }

    std::string path(const std::string& name) const { return (directory / name).string(); }

    // Runs torva with `arguments` (shell words) in the test folder, with this
    // folder's TORVA.CFG; the exit status, and standard error in `log`.
    // head runs in the same shell just before torva (a ulimit, say).
    int torva(const std::string& arguments, const std::string& tail = "", const std::string& head = "") {
        const std::string command = "cd " + directory.string() + " && { " + head + TORVA_EXECUTABLE +
                                    " --settings TORVA.CFG " + arguments + " 2>log.txt; echo $? >rc.txt; }" + tail;
        const int shell = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(shell)) << command;
        log = readText(directory / "log.txt");
        return std::stoi(readText(directory / "rc.txt"));
    }

    // Only the files the test made, the WAVs and nothing left half written:
    // the names in folder (the test's own by default), sorted.
    std::vector<std::string> files() const { return files(directory); }
    static std::vector<std::string> files(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TemporaryFolder folder{"torva-headless"};
    const std::filesystem::path directory = folder.path();
    std::string log;
};

TEST_F(HeadlessTest, rendering_to_a_file_or_a_stream_never_keys_the_transmitter) {
    EXPECT_EQ(torva("--test-signal --audio out.wav"), 0) << log;
    EXPECT_EQ(count(log, "torva: rendering to a file: the transmitter is not keyed\n"), 1u) << log;
    EXPECT_EQ(log.find("torva: transmitter keyed"), std::string::npos) << log;
    EXPECT_NE(log.find("torva: transmission starts\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("/dev/ttyS0"), std::string::npos) << log;
    EXPECT_EQ(log.find("transmitter key:"), std::string::npos) << log;
    EXPECT_EQ(torva("--send chart.001 --audio -", " >/dev/null"), 0) << log;
    EXPECT_EQ(count(log, "torva: rendering to a file: the transmitter is not keyed\n"), 1u) << log;

    // A key line named outright is the operator's wish: it is opened, and
    // one that cannot be refuses the run before any audio exists.
    EXPECT_EQ(torva("--test-signal --audio new.wav --ptt /nonexistent/ttyUSB5"), 1);
    EXPECT_NE(log.find("/nonexistent/ttyUSB5"), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(directory / "new.wav"));

    // On the air the key line of the settings must work before anything goes
    // out: port 0x300 has no serial device.
    writeText(directory / "TORVA.CFG", settingsWithPtt(0x300));
    EXPECT_EQ(torva("--test-signal --realtime --audio new.wav"), 1);
    EXPECT_NE(log.find("no serial device stands for port 0x300"), std::string::npos) << log;
    EXPECT_EQ(log.find("transmitter keyed"), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(directory / "new.wav"));
}

TEST_F(HeadlessTest, refused_runs_leave_an_existing_wav_as_it_was) {
    ASSERT_TRUE(writeFaxPicture(path("picture.wav"), 200, 4, false));
    std::filesystem::create_symlink("chart.001", directory / "link.wav");
    writeText(directory / "plain.001", "not a fax picture");
    struct Case {
        const char* arguments;
        int status;
        const char* inLog;
    };
    const Case cases[] = {
        {"--send missing.001 --audio out.wav", 1, "missing.001: cannot open"},
        {"--send plain.001 --audio out.wav", 1, "not a valid fax picture file"},
        {"--send chart.001 --audio link.wav", 1, "is the picture file itself"},
        {"--send picture.wav --audio picture.wav", 1, "is the picture file itself"},
        {"--send chart.001 --audio out.wav --rate 8000 --white 5000", 1, "needs --rate 10029 or more"},
        {"--test-signal --audio out.wav --lpm 481", 2, "30 to 480"},
        {"--test-signal --audio out.wav --black 2250", 2, "1400 to 2200 Hz"},
        {"--send chart.001 --audio out.wav --ptt /nonexistent/ttyUSB6", 1, "/nonexistent/ttyUSB6"},
    };
    const std::string precious = "RIFF of an earlier transmission";
    writeText(directory / "out.wav", precious);
    const std::string picture = readText(directory / "picture.wav");
    const std::vector<std::string> before = files();
    for (const Case& c : cases) {
        EXPECT_EQ(torva(c.arguments), c.status) << c.arguments << "\n" << log;
        EXPECT_NE(log.find(c.inLog), std::string::npos) << c.arguments << "\n" << log;
        EXPECT_EQ(log.find(" sent\n"), std::string::npos) << c.arguments << "\n" << log;
        EXPECT_EQ(readText(directory / "out.wav"), precious) << c.arguments;
        EXPECT_EQ(readText(directory / "picture.wav"), picture) << c.arguments;
        std::vector<std::string> after = files();
        std::erase(after, "log.txt");
        std::erase(after, "rc.txt");
        std::vector<std::string> expected = before;
        std::erase(expected, "log.txt");
        std::erase(expected, "rc.txt");
        EXPECT_EQ(after, expected) << c.arguments;
    }
}

TEST_F(HeadlessTest, a_reader_that_goes_away_ends_the_transmission_with_status_1) {
    EXPECT_EQ(torva("--send chart.001 --audio -", " | head -c 1000 >/dev/null"), 1) << log;
    EXPECT_NE(log.find("torva: cannot write the audio to standard output: Broken pipe\n"), std::string::npos) << log;
    EXPECT_NE(log.find("torva: the audio output failed: the transmission was ended and the transmitter released\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("torva: transmitter released\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("chart.001 sent"), std::string::npos) << log;
}

// A full disk on a small tmpfs, where this test may mount one.
TEST_F(HeadlessTest, a_full_disk_gives_status_1_and_leaves_the_earlier_wav) {
    const std::filesystem::path small = directory / "small";
    std::filesystem::create_directory(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    const std::string earlier(20000, 'w');
    writeText(small / "out.wav", earlier);
    const int status = torva("--send chart.001 --audio small/out.wav");
    const std::vector<std::string> left = files(small);
    const std::string kept = readText(small / "out.wav");
    ::umount(small.c_str());
    EXPECT_EQ(status, 1) << log;
    EXPECT_NE(log.find("No space left on device\n"), std::string::npos) << log;
    EXPECT_NE(log.find("the audio output failed: the transmission was ended and the transmitter released"),
              std::string::npos)
        << log;
    EXPECT_EQ(kept, earlier);
    EXPECT_EQ(left, std::vector<std::string>{"out.wav"}) << "the unfinished file is gone";
}

// A write past the file size limit fails like a full disk instead of
// ending torva by SIGXFSZ with the transmitter keyed.
TEST_F(HeadlessTest, a_file_size_limit_gives_status_1_and_leaves_the_earlier_wav) {
    const std::filesystem::path folder = directory / "limited";
    std::filesystem::create_directory(folder);
    const std::string earlier(20000, 'w');
    writeText(folder / "out.wav", earlier);
    EXPECT_EQ(torva("--send chart.001 --audio limited/out.wav", "", "ulimit -f 64; "), 1) << log;
    EXPECT_NE(log.find("File too large\n"), std::string::npos) << log;
    EXPECT_NE(log.find("torva: transmitter released\n"), std::string::npos) << log;
    EXPECT_EQ(readText(folder / "out.wav"), earlier);
    EXPECT_EQ(files(folder), std::vector<std::string>{"out.wav"}) << "the unfinished file is gone";
}

TEST_F(HeadlessTest, standard_modes_and_single_values_hold_for_this_run_only) {
    const std::string settings = readText(directory / "TORVA.CFG");
    EXPECT_EQ(torva("--test-signal --audio out.wav --mode wefax576"), 0) << log;
    EXPECT_NE(log.find("APT start 300 Hz, APT stop 450 Hz, 120 lines per minute, white 2300 Hz, black 1500 Hz "
                       "(swing 800 Hz)"),
              std::string::npos)
        << log;
    EXPECT_EQ(torva("--send chart.001 --audio out.wav --mode wefax288 --lpm 60 --black 1700"), 0) << log;
    EXPECT_NE(log.find("APT start 675 Hz, APT stop 450 Hz, 60 lines per minute, white 2300 Hz, black 1700 Hz"),
              std::string::npos)
        << log;
    EXPECT_EQ(readText(directory / "TORVA.CFG"), settings) << "never saved";
    // The settings in effect come first, before the first stage.
    EXPECT_LT(log.find("torva: settings ("), log.find("torva: transmission starts"));
}

// A picture whose modul is not the IOC of the mode it is sent in is sent
// all the same, with one line before the first stage that says so.
TEST_F(HeadlessTest, a_modul_that_is_not_the_modes_ioc_is_named_before_sending) {
    EXPECT_EQ(torva("--send chart.001 --mode wefax576 --audio out.wav"), 0) << log;  // chart.001: modul 288
    EXPECT_EQ(count(log, "kavrel -m576"), 1u) << log;
    EXPECT_NE(log.find("torva: chart.001 has modul 288, but the APT start tone of 300 Hz announces IOC 576: "
                       "receivers will show it 2.00 times too short"),
              std::string::npos)
        << log;
    EXPECT_LT(log.find("has modul 288"), log.find("torva: transmission starts"));
    EXPECT_EQ(torva("--send chart.001 --mode wefax288 --audio out.wav"), 0) << log;
    EXPECT_EQ(log.find("has modul"), std::string::npos) << log;
}

// SIGTERM is an interrupt the operator asked for: the WAV is finished under its name.
TEST_F(HeadlessTest, an_interrupted_run_leaves_a_finished_wav_under_its_name) {
    ProgramStart start{TORVA_EXECUTABLE,
                       {"--settings", path("TORVA.CFG"), "--test-signal", "--realtime", "--audio", path("out.wav")}};
    start.output = STDOUT_FILENO;
    start.errors = ::open(path("log.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(start.errors, 0);
    StartedProgram torva(start);
    ::close(start.errors);
    ASSERT_GE(torva.pid(), 0);
    // Once the transmission is under way (the realtime test signal lasts 60 s).
    for (int wait = 0; wait < 400 && readText(directory / "log.txt").find("transmitter keyed") == std::string::npos;
         ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    torva.signal(SIGTERM);
    const int status = torva.wait();
    log = readText(directory / "log.txt");
    ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << log;
    EXPECT_EQ(WEXITSTATUS(status), 1) << log;
    EXPECT_NE(log.find("transmission interrupted; transmitter released"), std::string::npos) << log;
    // A test signal has no carriers and no APT tones to name.
    EXPECT_NE(log.find("torva: transmission cut during the test signal; the rest of it was not sent\n"),
              std::string::npos)
        << log;
    const std::string sent = log.substr(std::min(log.find("torva: transmitter keyed"), log.size()));
    EXPECT_EQ(sent.find("carrier"), std::string::npos) << log;
    EXPECT_EQ(sent.find("APT"), std::string::npos) << log;
    const std::string wav = readText(directory / "out.wav");
    ASSERT_GE(wav.size(), 44u);
    const auto field = [&](size_t at) {
        return uint32_t(uint8_t(wav[at])) | uint32_t(uint8_t(wav[at + 1])) << 8 | uint32_t(uint8_t(wav[at + 2])) << 16 |
               uint32_t(uint8_t(wav[at + 3])) << 24;
    };
    EXPECT_EQ(field(40), wav.size() - 44) << "the data size is the true one";
    EXPECT_EQ(field(4), wav.size() - 8);
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        EXPECT_NE(entry.path().filename().string().rfind(".out.wav.", 0), 0u) << entry.path();
}

// A settings file named for a headless run must be one: a missing name, a
// folder or a FIFO refuses the run in one line, before any audio exists.
TEST_F(HeadlessTest, a_named_settings_file_that_is_not_there_refuses_the_run) {
    std::filesystem::create_directory(directory / "folder.cfg");
    ASSERT_EQ(mkfifo(path("fifo.cfg").c_str(), 0600), 0);
    for (const char* run : {"--send chart.001", "--test-signal"}) {
        for (const char* settings : {"missing.cfg", "folder.cfg", "fifo.cfg"}) {
            const std::string arguments = std::string(run) + " --audio out.wav --settings " + settings;
            EXPECT_EQ(torva(arguments), 2) << arguments << "\n" << log;
            EXPECT_EQ(count(log, "\n"), 1u) << log;
            EXPECT_EQ(log.rfind(std::string("torva: --settings ") + settings + ": ", 0), 0u) << log;
            EXPECT_FALSE(std::filesystem::exists(directory / "out.wav")) << arguments;
        }
    }
}

// An installed torva keeps its settings per user even where it could write
// beside itself, and one found there is not read: a copy of the program in
// a folder of its own stands for the installation (its folder closed to
// writes, as /usr/bin is to an operator).
TEST_F(HeadlessTest, an_installed_torva_reads_its_settings_from_the_xdg_folder_only) {
    const std::filesystem::path bin = directory / "prefix" / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(TORVA_EXECUTABLE, bin / "torva");
    HardwareSettings hardware;
    TransmitParameters beside, own;
    beside.linesPerMinute = 60;
    own.linesPerMinute = 90;
    ASSERT_TRUE(saveSettings((bin / "TORVA.CFG").string(), hardware, beside));
    std::filesystem::permissions(bin, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::string xdgFile = path("xdg/olmar/TORVA.CFG");
    const std::string run = "cd " + directory.string() + " && HOME=" + path("home") + " XDG_CONFIG_HOME=" +
                            path("xdg") + " " + (bin / "torva").string() + " --test-signal --audio out.wav 2>&1";
    RunResult result = runShellCommand(run);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("settings (defaults, no " + xdgFile + ")"), std::string::npos) << result.output;
    ASSERT_TRUE(saveSettings(xdgFile, hardware, own));
    result = runShellCommand(run);
    EXPECT_NE(result.output.find("settings (" + xdgFile + "): APT start 200 Hz, APT stop 300 Hz, 90 lines"),
              std::string::npos)
        << result.output;
    std::filesystem::permissions(bin, std::filesystem::perms::owner_all);
}

// On the air, a stop lets go of the transmitter at once: the first Ctrl-C
// ends the picture with the APT stop tone after the lines in the ring,
// and a second one, during the black that follows, releases the key within
// moments instead of after the tail (or, before, after eight more lines).
TEST_F(HeadlessTest, ctrl_c_ends_the_picture_and_a_second_one_releases_the_transmitter_at_once) {
    writeText(directory / "TORVA.CFG", settingsWithPtt(0));
    ProgramStart start{"/bin/sh",
                       {"-c", "exec \"$0\" \"$@\" 2>&1", TORVA_EXECUTABLE, "--settings", path("TORVA.CFG"), "--send",
                        path("chart.001"), "--lpm", "480", "--realtime", "--audio", path("out.wav")},
                       directory.string()};
    StartedProgram torva(start);
    ASSERT_GE(torva.pid(), 0);
    ASSERT_TRUE(torva.readUntil("torva: picture line")) << torva.output();
    torva.signal(SIGINT);
    ASSERT_TRUE(torva.readUntil("torva: black carrier\n")) << torva.output();
    const auto stopped = std::chrono::steady_clock::now();
    torva.signal(SIGINT);
    ASSERT_TRUE(torva.readUntil("torva: transmitter released\n")) << torva.output();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
    const int status = torva.wait();
    const std::string& log = torva.output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << log;
    EXPECT_NE(log.find("torva: Ctrl-C: the picture ends at line "), std::string::npos) << log;
    EXPECT_NE(log.find("torva: transmission cut during the black carrier"), std::string::npos) << log;
    EXPECT_LT(seconds, 0.3) << log;
    EXPECT_TRUE(std::filesystem::exists(directory / "out.wav"));
}

// A line rate the picture cannot be sent at is refused before the audio
// output exists, and SIGHUP (the terminal closed) cuts a render as SIGTERM
// does, in the log and in the status; neither leaves an existing WAV changed
// unless something was sent.
TEST_F(HeadlessTest, a_refused_line_rate_leaves_an_existing_wav_byte_for_byte) {
    ASSERT_TRUE(writeFaxPicture(path("narrow.001"), 16, 4, false));
    const std::string earlier(5000, 'e');
    writeText(directory / "out.wav", earlier);
    EXPECT_EQ(torva("--send narrow.001 --lpm 30 --audio out.wav"), 1) << log;
    EXPECT_NE(log.find("30 lines per minute cannot be sent with 16 pixels per line"), std::string::npos) << log;
    EXPECT_EQ(log.find("transmitter"), std::string::npos) << log;
    EXPECT_EQ(readText(directory / "out.wav"), earlier);
}

TEST_F(HeadlessTest, sighup_during_a_render_is_logged_as_a_cut) {
    ProgramStart start{"/bin/sh",
                       {"-c", "exec \"$0\" \"$@\" 2>&1", TORVA_EXECUTABLE, "--settings", path("TORVA.CFG"),
                        "--test-signal", "--realtime", "--audio", path("out.wav")},
                       directory.string()};
    writeText(directory / "TORVA.CFG", settingsWithPtt(0));
    StartedProgram torva(start);
    ASSERT_GE(torva.pid(), 0);
    ASSERT_TRUE(torva.readUntil("torva: transmitter keyed\n")) << torva.output();
    torva.signal(SIGHUP);
    EXPECT_TRUE(torva.readUntil("transmission interrupted; transmitter released\n")) << torva.output();
    const int status = torva.wait();
    const std::string& log = torva.output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << log;
    EXPECT_NE(log.find("torva: transmission cut during"), std::string::npos) << log;
}

TEST(HelpTest, names_every_option_and_exits_0) {
    const RunResult help = runShellCommand(shellQuoted(TORVA_EXECUTABLE) + " --help");
    const std::string& text = help.output;
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--audio", "--rate", "--waveform", "--ptt", "--modem", "--realtime", "--settings",
                               "--send", "--test-signal", "--mode", "--lpm", "--white", "--black", "--swing",
                               "--apt-start", "--apt-stop", "--help", "--version", "Exit status"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
    const RunResult shortHelp = runShellCommand(shellQuoted(TORVA_EXECUTABLE) + " -h");
    EXPECT_EQ(shortHelp.status, 0);
    EXPECT_EQ(shortHelp.output, text) << "-h is --help";
}

}  // namespace
