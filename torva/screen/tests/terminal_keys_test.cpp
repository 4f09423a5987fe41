// The terminal backend on a real terminal: tmux runs the probe program in a
// pseudo-terminal, types keys at it and shows what it drew. Skipped where
// tmux is not installed.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"
#include "temporary_folder.h"

namespace {

using namespace std::chrono_literals;

std::string run(const std::string& command) { return runShellCommand(command).output; }

bool haveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// Waits until check() holds, up to a few seconds.
template <typename Check>
bool eventually(Check check) {
    for (int i = 0; i < 100; ++i) {
        if (check()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return check();
}

class TmuxProbe {
public:
    // With recordModes, stty reports the terminal's modes after the probe has
    // ended; with outputToFile, the probe's standard output goes to a file.
    TmuxProbe(int width, int height, bool recordModes = false, bool outputToFile = false) {
        socket_ = "olmar-terminal-" + std::to_string(getpid()) + "-" + std::to_string(++sessions_);
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("TMUX");
        std::string command = std::string(TERMINAL_PROBE) + " " + recordPath();
        if (outputToFile) command += " > " + path("stdout");
        if (recordModes) command += "; stty -a > " + path("stty");
        tmux("-f /dev/null new-session -d -s probe -x " + std::to_string(width) + " -y " +
             std::to_string(height) + " '" + command + "; sleep 30'");
    }
    ~TmuxProbe() {
        tmux("kill-server");
    }

    std::string tmux(const std::string& arguments) const {
        return run("tmux -u -L " + socket_ + " " + arguments + " 2>/dev/null");
    }
    void keys(const std::string& names) const {
        tmux("send-keys -t probe " + names);
        // Longer than the backend's Esc delay (250 ms), so that keys sent apart stay apart.
        std::this_thread::sleep_for(300ms);
    }
    std::vector<std::string> screen() const {
        std::vector<std::string> lines;
        std::istringstream text(tmux("capture-pane -p -t probe"));
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }
    bool screenShows(const std::string& text) const {
        for (const std::string& line : screen())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // The codes the probe recorded, after its process id.
    std::vector<int> codes() const {
        std::vector<int> result;
        std::ifstream in(recordPath());
        std::string line;
        std::getline(in, line);
        for (int code; in >> code;) result.push_back(code);
        return result;
    }
    int pid() const {
        std::ifstream in(recordPath());
        std::string word;
        int value = 0;
        in >> word >> value;
        return word == "pid" ? value : 0;
    }
    std::string recordPath() const { return directory_ + "/record"; }
    std::string path(const std::string& name) const { return directory_ + "/" + name; }

private:
    static inline int sessions_ = 0;
    TemporaryFolder folder_{"terminal"};
    const std::string directory_ = folder_.path().string();
    std::string socket_;
};

std::string repeated(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

// The terminal's modes after the probe has ended, as stty reports them.
std::string modesAfter(TmuxProbe& probe) {
    std::string modes;
    eventually([&] {
        std::ifstream in(probe.path("stty"));
        std::stringstream text;
        text << in.rdbuf();
        modes = text.str();
        return !modes.empty();
    });
    return modes;
}

void expectCookedModes(const std::string& modes) {
    ASSERT_FALSE(modes.empty()) << "stty did not run";
    EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
    EXPECT_EQ(modes.find("-icanon"), std::string::npos) << modes;
    EXPECT_EQ(modes.find("-echo "), std::string::npos) << modes;
    EXPECT_NE(modes.find("susp = ^Z"), std::string::npos) << modes;
    EXPECT_NE(modes.find("quit = ^\\"), std::string::npos) << modes;
}

TEST(TerminalBackend, draws_the_cells_with_their_glyphs) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TmuxProbe probe(80, 25);
    ASSERT_TRUE(eventually([&] { return probe.screenShows("Dateiparameter"); }));
    EXPECT_FALSE(probe.screenShows("a line for the log")) << "the log is held while the screen is up";
    const auto lines = probe.screen();
    ASSERT_GE(lines.size(), 14u);
    EXPECT_EQ(lines[1], std::string(21, ' ') + "O L M A R  -  T r a n s m i t t e r");
    EXPECT_EQ(lines[8], std::string(7, ' ') + "┌" + repeated("─", 22) + " Dateiparameter : " +
                            repeated("─", 23) + "┐");
    EXPECT_EQ(lines[10], std::string(7, ' ') + "│ Weißfrequenz [1000..5000 Hz]  2300" +
                             std::string(28, ' ') + "│");
    EXPECT_EQ(lines[13], std::string(7, ' ') + "└" + repeated("─", 63) + "┘");
    // The PC's colour numbers are not the terminal's: blue is 1 on the PC, 4
    // in the terminal's colour sequences; red is 4 on the PC, 1 in the terminal.
    probe.keys("a");
    ASSERT_TRUE(eventually([&] { return probe.screenShows("Taste  97"); }));
    std::istringstream coloured(probe.tmux("capture-pane -e -p -t probe"));
    std::vector<std::string> rows;
    for (std::string line; std::getline(coloured, line);) rows.push_back(line);
    ASSERT_GE(rows.size(), 24u);
    EXPECT_NE(rows[0].find("44m"), std::string::npos) << "main screen not on blue";
    const size_t message = rows[23].find("Taste");
    ASSERT_NE(message, std::string::npos);
    EXPECT_NE(rows[23].rfind("41m", message), std::string::npos) << "message not on red";
    probe.keys("q");
}

TEST(TerminalBackend, draws_on_the_terminal_while_standard_output_carries_other_data) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TmuxProbe probe(80, 25, true, true);
    ASSERT_TRUE(eventually([&] { return probe.screenShows("Dateiparameter"); }));
    probe.keys("Up");
    probe.keys("q");
    expectCookedModes(modesAfter(probe));
    EXPECT_EQ(probe.codes(), (std::vector<int>{0, 72, 'q'}));
    std::ifstream out(probe.path("stdout"), std::ios::binary);
    EXPECT_EQ(out.peek(), std::ifstream::traits_type::eof()) << "screen output went to standard output";
}

TEST(TerminalBackend, maps_the_terminal_keys_to_pc_codes) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TmuxProbe probe(80, 25);
    ASSERT_TRUE(eventually([&] { return probe.screenShows("Dateiparameter"); }));
    probe.keys("Up Down Left Right PPage NPage Home End DC F1");
    probe.keys("BSpace C-h Enter C-z");  // Ctrl-Z does not stop torva: a key
    probe.keys("Escape");
    // Alt with a letter or a digit comes as Esc and the character: one
    // extended key, not Esc. A sequence without a name is no key at all.
    probe.keys("M-d M-x M-D M-1");
    probe.keys("-H 1b 5b 39 39 7e");
    probe.keys("-l 'ä'");
    probe.keys("-l 'Ü€x'");  // the euro sign has no code: no key
    probe.keys("q");
    const std::vector<int> expected = {0, 72, 0, 80, 0, 75, 0, 77, 0, 73, 0, 81, 0, 71, 0, 79, 0, 83,
                                       0, 59, 8, 8, 13, 26, 27, 0, 32, 0, 45, 0, 32, 0, 120,
                                       132, 154, 'x', 'q'};
    ASSERT_TRUE(eventually([&] { return probe.codes().size() >= expected.size(); }));
    EXPECT_EQ(probe.codes(), expected);
}

// Over a slow remote link the bytes of a key's sequence may come apart: an
// arrow key (Esc O A, as the terminal sends Up in the keypad mode the
// backend sets) whose Esc comes 60 ms before the rest is still the arrow
// key (read as the Esc key it would leave the program), and so is Alt+D.
TEST(TerminalBackend, a_key_whose_sequence_comes_split_is_still_that_key) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TmuxProbe probe(80, 25);
    ASSERT_TRUE(eventually([&] { return probe.screenShows("Dateiparameter"); }));
    for (const char* rest : {"4f 41", "64"}) {
        probe.tmux("send-keys -t probe -H 1b");
        std::this_thread::sleep_for(60ms);
        probe.tmux(std::string("send-keys -t probe -H ") + rest);
        std::this_thread::sleep_for(300ms);
    }
    probe.keys("q");
    ASSERT_TRUE(eventually([&] { return probe.codes().size() >= 5; }));
    EXPECT_EQ(probe.codes(), (std::vector<int>{0, 72, 0, 32, 'q'}));
}

TEST(TerminalBackend, asks_a_small_terminal_to_be_enlarged_and_goes_on_when_it_is) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TmuxProbe probe(60, 20);
    ASSERT_TRUE(eventually([&] { return probe.screenShows("zu klein"); }));
    EXPECT_TRUE(probe.screenShows("80 x 25"));
    probe.keys("a");  // not taken: the operator cannot see the screen
    probe.tmux("resize-window -t probe -x 90 -y 30");
    ASSERT_TRUE(eventually([&] { return probe.screenShows("Dateiparameter"); }));
    EXPECT_FALSE(probe.screenShows("zu klein"));
    probe.keys("b");
    probe.tmux("resize-window -t probe -x 79 -y 30");
    ASSERT_TRUE(eventually([&] { return probe.screenShows("zu klein"); }));
    probe.tmux("resize-window -t probe -x 80 -y 25");
    ASSERT_TRUE(eventually([&] { return probe.screenShows("Taste  98"); }));
    probe.keys("q");
    ASSERT_TRUE(eventually([&] { return probe.codes().size() >= 2; }));
    EXPECT_EQ(probe.codes(), (std::vector<int>{'b', 'q'}));
}

TEST(TerminalBackend, restores_the_terminal_at_the_end) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TmuxProbe probe(80, 25, true);
    ASSERT_TRUE(eventually([&] { return probe.screenShows("Dateiparameter"); }));
    probe.keys("q");
    expectCookedModes(modesAfter(probe));
}

TEST(TerminalBackend, restores_the_terminal_when_torva_is_terminated) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TmuxProbe probe(80, 25, true);
    ASSERT_TRUE(eventually([&] { return probe.screenShows("Dateiparameter"); }));
    ASSERT_GT(probe.pid(), 0);
    ASSERT_EQ(kill(probe.pid(), SIGTERM), 0);
    expectCookedModes(modesAfter(probe));
    EXPECT_FALSE(probe.screenShows("Dateiparameter")) << "still on the full-screen page";
    EXPECT_TRUE(eventually([&] { return probe.screenShows("torva_terminal_probe: a line for the log"); }))
        << "the log is written out on the way out of a signal too";
}

}  // namespace
