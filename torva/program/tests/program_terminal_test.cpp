// torva in a real terminal: started in tmux with its audio going to a WAV
// file, a picture chosen with D and the browser, K and P opened and left,
// and X ending the program with the terminal given back.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "operator_fixture.h"
#include "run_program.h"

namespace {

std::string output(const std::string& command) { return runShellCommand(command).output; }

class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        socket = "torva-test-" + std::to_string(getpid());
    }
    void TearDown() override {
        if (!socket.empty()) tmux("kill-server 2>/dev/null");
    }
    std::string tmux(const std::string& arguments) {
        return output("LC_ALL=C.UTF-8 tmux -L " + socket + " " + arguments);
    }
    // -N keeps the blanks at the ends of lines.
    std::string screen() { return tmux("capture-pane -p -N -t torva"); }
    // Waits until the screen shows `wanted`; the screen as last seen.
    std::string waitFor(const std::string& wanted) {
        std::string seen;
        for (int attempt = 0; attempt < 200; ++attempt) {
            seen = screen();
            if (seen.find(wanted) != std::string::npos) return seen;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "the screen never showed \"" << wanted << "\":\n" << seen;
        return seen;
    }
    void keys(const std::string& names) { tmux("send-keys -t torva " + names); }

    TemporaryFolder folder{"torva-terminal"};
    const std::filesystem::path directory = folder.path();
    std::string socket;
};

TEST_F(TerminalTest, a_session_from_start_to_goodbye) {
    ASSERT_TRUE(writeFaxPicture((directory / "wetter.001").string(), 800, 5, false));
    // The shell around torva notes the terminal modes before and after, then stays for the capture.
    const std::string script = "cd " + directory.string() + " && before=$(stty -g) && " + TORVA_EXECUTABLE +
                               " --audio " + (directory / "out.wav").string() +
                               "; rc=$?; [ \"$(stty -g)\" = \"$before\" ] && echo terminal-restored; echo rc=$rc; sleep 30";
    tmux("new-session -d -s torva -x 80 -y 25 '" + script + "'");
    waitFor("O L M A R  -  T r a n s m i t t e r");
    waitFor("(D)atei, (K)onfig, (P)arameter, (S)enden, (T)est, e(X)it ?");

    keys("d");
    waitFor("Name angeben : [Disk:] [Pfad] [Name.ext]");
    keys("'*.001' Enter");
    waitFor(".\\..");
    keys("Right Right Right Enter");  // A:, ., .., then the picture
    const std::string panel = waitFor("Datei : wetter.001");
    EXPECT_NE(panel.find("800 * 5 Pkte, Modul 288, 16 Graustufen"), std::string::npos) << panel;
    EXPECT_NE(panel.find("Dateiformat Vers. 3.3"), std::string::npos) << panel;
    EXPECT_NE(panel.find("Orientierung hor, von links nach rechts, von oben nach unten"), std::string::npos) << panel;

    keys("k");
    waitFor("Konfiguration ändern mit <Return>");
    waitFor("RS232-Port für PTT [1..4/keiner=0]");
    keys("Escape");
    waitFor("Änderungen in TORVA.CFG speichern (J/N) ?");
    keys("n");
    waitFor("(D)atei, (K)onfig");

    keys("p");
    waitFor("Parameter ändern mit <Return>");
    keys("Escape");
    waitFor("Änderungen in TORVA.CFG speichern (J/N) ?");
    keys("n");
    const std::string back = waitFor("Sendeparameter :");
    EXPECT_EQ(back.find("Konfiguration ändern"), std::string::npos) << "the K box left no trace";
    EXPECT_NE(back.find("Datei : wetter.001"), std::string::npos);

    keys("x");
    const std::string after = waitFor("rc=");
    EXPECT_NE(after.find("GoodBye from Torva V2.0 ! "), std::string::npos) << after;
    EXPECT_NE(after.find("terminal-restored"), std::string::npos) << after;
    EXPECT_NE(after.find("rc=0"), std::string::npos) << after;
    EXPECT_EQ(after.find("O L M A R"), std::string::npos) << "the program's screen is gone";
    EXPECT_TRUE(std::filesystem::exists(directory / "out.wav"));
}

}  // namespace
