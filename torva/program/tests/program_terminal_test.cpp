// torva in a real terminal, started in tmux with its audio going to a WAV
// file: a whole session (a picture chosen with D and the browser, K and P
// opened and left, X ending the program with the terminal given back), and
// what the operator sees while a transmission is on the air, in a terminal
// that is too small, and with keys a terminal sends as sequences.
//
// tmux runs beside other builds on a busy machine: every wait polls the
// pane for the screen it expects, with a generous deadline, and nothing
// here depends on a fixed sleep.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "file_bytes.h"
#include "operator_fixture.h"
#include "run_program.h"
#include "settings_file.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string output(const std::string& command) { return runShellCommand(command).output; }

bool shows(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }

// The screen's words in one line, without frames: a box's text as it reads,
// however it is wrapped.
std::string words(const std::string& screen) {
    std::string text;
    std::istringstream in(screen);
    for (std::string word; in >> word;)
        if (word != "│") text += (text.empty() ? "" : " ") + word;
    return text;
}

class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        static int sessions = 0;
        socket = "torva-test-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
    }
    void TearDown() override {
        if (!socket.empty()) tmux("kill-server 2>/dev/null");
    }
    std::string tmux(const std::string& arguments) {
        return output("LC_ALL=C.UTF-8 tmux -L " + socket + " " + arguments);
    }
    // Starts torva with `options` in the test's directory, in a terminal
    // of width x height. The shell around it notes the terminal modes before
    // and after, survives a Ctrl-C that ends torva, and stays for the capture.
    // head runs in that shell just before torva (a ulimit, say).
    void startTorva(const std::string& options, int width = 80, int height = 25, const std::string& head = "") {
        const std::string script = "trap true INT; cd " + directory.string() + " && before=$(stty -g) && " +
                                   head + TORVA_EXECUTABLE + std::string(" ") + options +
                                   "; rc=$?; [ \"$(stty -g)\" = \"$before\" ] && echo terminal-restored; "
                                   "echo rc=$rc; sleep 60";
        tmux("new-session -d -s torva -x " + std::to_string(width) + " -y " + std::to_string(height) + " '" +
             script + "'");
    }
    std::string audioOption() const { return "--audio " + (directory / "out.wav").string(); }
    // -N keeps the blanks at the ends of lines.
    std::string screen() { return tmux("capture-pane -p -N -t torva"); }
    // Waits until the screen shows `wanted`; the screen as last seen.
    std::string waitFor(const std::string& wanted, std::chrono::seconds deadline = 60s) {
        std::string seen;
        for (const auto end = Clock::now() + deadline;;) {
            seen = screen();
            if (shows(seen, wanted)) return seen;
            if (Clock::now() > end) break;
            std::this_thread::sleep_for(20ms);
        }
        ADD_FAILURE() << "the screen never showed \"" << wanted << "\":\n" << seen;
        return seen;
    }
    // Waits until the screen no longer shows `unwanted`; whether it went.
    bool waitUntilGone(const std::string& unwanted, std::chrono::seconds deadline) {
        for (const auto end = Clock::now() + deadline; Clock::now() < end; std::this_thread::sleep_for(20ms))
            if (!shows(screen(), unwanted)) return true;
        return false;
    }
    void keys(const std::string& names) { tmux("send-keys -t torva " + names); }
    // A command key typed at the main screen, until the screen shows `opens`.
    // The command loop throws away every key that waits before it reads the
    // next command, so a key arriving in the moment between the drawing of
    // the screen and that reading is gone: it is typed again after 10 s
    // without its box (every box opens at once).
    std::string command(const std::string& key, const std::string& opens) {
        std::string seen;
        for (int attempt = 0; attempt < 3; ++attempt) {
            lastPress = Clock::now();
            keys(key);
            for (const auto end = lastPress + 10s; Clock::now() < end; std::this_thread::sleep_for(20ms))
                if (shows(seen = screen(), opens)) return seen;
        }
        ADD_FAILURE() << "\"" << opens << "\" never opened:\n" << seen;
        return seen;
    }
    // Bytes typed at the pane that the program has not read yet (-1: unknown).
    int unreadInput() {
        std::string tty = tmux("display-message -p -t torva '#{pane_tty}'");
        while (!tty.empty() && (tty.back() == '\n' || tty.back() == '\r')) tty.pop_back();
        const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return -1;
        int count = 0;
        if (ioctl(fd, FIONREAD, &count) != 0) count = -1;
        close(fd);
        return count;
    }
    void resize(int width, int height) {
        tmux("resize-window -t torva -x " + std::to_string(width) + " -y " + std::to_string(height));
    }
    // D, the pattern *.001, and the picture: the fourth entry after A:, . and ..
    void choosePicture() {
        command("d", "Name angeben : [Disk:] [Pfad] [Name.ext]");
        keys("'*.001' Enter");
        waitFor(".\\..");
        keys("Right Right Right Enter");
        waitFor("Datei : wetter.001");
    }
    // torva with a picture of 800 x 5 pixels chosen: 5 lines after 25 of phasing.
    void startWithPicture(const std::string& options) {
        ASSERT_TRUE(writeFaxPicture((directory / "wetter.001").string(), 800, 5, false));
        startTorva(options);
        waitFor("(D)atei, (K)onfig");
        choosePicture();
    }
    void leave() {
        const std::string after = command("x", "rc=");
        EXPECT_TRUE(shows(after, "rc=0")) << after;
    }

    TemporaryFolder folder{"torva-terminal"};
    const std::filesystem::path directory = folder.path();
    Clock::time_point lastPress;
    std::string socket;
};

TEST_F(TerminalTest, a_session_from_start_to_goodbye) {
    ASSERT_TRUE(writeFaxPicture((directory / "wetter.001").string(), 800, 5, false));
    const std::vector<uint8_t> earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    ASSERT_TRUE(writeBytes((directory / "out.wav").string(), earlier));
    startTorva(audioOption());
    waitFor("O L M A R  -  T r a n s m i t t e r");
    waitFor("(D)atei, (K)onfig, (P)arameter, (S)enden, (T)est, e(X)it ?");

    command("d", "Name angeben : [Disk:] [Pfad] [Name.ext]");
    keys("'*.001' Enter");
    waitFor(".\\..");
    keys("Right Right Right Enter");  // A:, ., .., then the picture
    // The panel's lines come one after another, its orientation last: a
    // screen taken as soon as the name shows may not have the rest yet.
    const std::string panel = waitFor("Orientierung hor, von links nach rechts, von oben nach unten");
    EXPECT_NE(panel.find("Datei : wetter.001"), std::string::npos) << panel;
    EXPECT_NE(panel.find("800 * 5 Pkte, Modul 288, 16 Graustufen"), std::string::npos) << panel;
    EXPECT_NE(panel.find("Dateiformat Vers. 3.3"), std::string::npos) << panel;

    command("k", "Konfiguration ändern mit <Return>");
    waitFor("RS232-Port für PTT [1..4/keiner=0]");
    keys("Escape");
    waitFor("Änderungen in TORVA.CFG speichern (J/N) ?");
    keys("n");
    EXPECT_TRUE(waitUntilGone("Änderungen in TORVA.CFG", 30s)) << screen();

    command("p", "Parameter ändern mit <Return>");
    keys("Escape");
    waitFor("Änderungen in TORVA.CFG speichern (J/N) ?");
    keys("n");
    EXPECT_TRUE(waitUntilGone("Änderungen in TORVA.CFG", 30s)) << screen();
    waitFor("Sendeparameter :");
    const std::string back = waitFor("Datei : wetter.001");
    EXPECT_EQ(back.find("Konfiguration ändern"), std::string::npos) << "the K box left no trace";

    const std::string after = command("x", "rc=");
    EXPECT_NE(after.find("GoodBye from Torva V2.0 ! "), std::string::npos) << after;
    EXPECT_NE(after.find("terminal-restored"), std::string::npos) << after;
    EXPECT_NE(after.find("rc=0"), std::string::npos) << after;
    EXPECT_EQ(after.find("O L M A R"), std::string::npos) << "the program's screen is gone";
    EXPECT_EQ(readBytes((directory / "out.wav").string()), earlier) << "nothing was sent: the WAV stays";
}

// The first stage of a picture transmission is five seconds of white
// carrier with the transmitter keyed, a wait in which no key is tested: the
// box must show it from the start, not only once the APT start tone begins.
TEST_F(TerminalTest, the_box_shows_the_keyed_transmitter_as_soon_as_it_is_keyed) {
    ASSERT_NO_FATAL_FAILURE(startWithPicture("--realtime " + audioOption()));

    command("s", "Bild senden - Ende mit beliebiger Taste");
    const std::string keyed = waitFor("TX  eingeschaltet");
    const double seconds = std::chrono::duration<double>(Clock::now() - lastPress).count();
    RecordProperty("seconds_to_tx_eingeschaltet", std::to_string(seconds));
    EXPECT_TRUE(shows(keyed, "Bild senden - Ende mit beliebiger Taste")) << keyed;
    EXPECT_FALSE(shows(keyed, "    APT Start    ")) << "seen only after the five seconds of white:\n" << keyed;
    // The box is on the screen within 0.5 s of S on an idle machine. The
    // bound allows for tmux and a loaded machine (each capture starts a tmux
    // client) and still lies far inside the five seconds of the stage: late
    // drawing showed the box only after them.
    EXPECT_LT(seconds, 2.5) << "TX  eingeschaltet came " << seconds << " s after S";

    // Each later stage shows as it begins; any key ends the transmission.
    waitFor("    APT Start    ");
    keys("Space");
    EXPECT_TRUE(waitUntilGone("Bild senden", 30s)) << screen();
    leave();
}

// The timer figure is a signed word printed with "%d".
TEST_F(TerminalTest, the_timer_figure_is_shown_as_a_signed_word) {
    const std::string settings = (directory / "TORVA.CFG").string();
    const std::pair<int32_t, const char*> cases[] = {{1400000, "-28694  "}, {1300000, "-31326  "}};
    for (const auto& [timerClock, figure] : cases) {
        HardwareSettings hardware;
        hardware.timerClock = timerClock;
        ASSERT_TRUE(saveSettings(settings, hardware, TransmitParameters{}));
        // The figure times a stretch of work that takes well under a
        // microsecond against the floor of 76 counts (32 us): only a run
        // held up by the scheduler in that stretch shows a smaller figure,
        // so torva is started again for such a run, at most three times.
        std::string firstLine;
        for (int run = 0; run < 3 && firstLine.rfind(figure, 0) != 0; ++run) {
            startTorva(audioOption() + " --settings " + settings);
            const std::string shown = waitFor("O L M A R  -  T r a n s m i t t e r");
            firstLine = shown.substr(0, shown.find('\n'));
            leave();
            tmux("kill-session -t torva");
        }
        EXPECT_EQ(firstLine.rfind(figure, 0), 0u) << timerClock << " Hz: " << firstLine;
    }
}

// A terminal sends Alt+D as Esc and d: that is one key with no command, not
// Esc, which would end the program.
TEST_F(TerminalTest, alt_keys_do_nothing_on_the_main_screen) {
    startTorva(audioOption());
    waitFor("(D)atei, (K)onfig, (P)arameter, (S)enden, (T)est, e(X)it ?");
    keys("M-d");
    keys("M-x");
    // K shows that the program still runs. A K typed while the second half
    // of an extended key is thrown away may be thrown away with it (the
    // command loop throws away every key that waits), so K is typed again
    // until its box opens; further Ks do nothing in the dialog.
    std::string dialog;
    for (int attempt = 0; attempt < 10 && !shows(dialog, "Konfiguration ändern mit <Return>"); ++attempt) {
        keys("k");
        for (const auto end = Clock::now() + 3s; Clock::now() < end; std::this_thread::sleep_for(20ms)) {
            dialog = screen();
            if (shows(dialog, "Konfiguration ändern mit <Return>") || shows(dialog, "rc=")) break;
        }
        if (shows(dialog, "rc=")) break;
    }
    ASSERT_TRUE(shows(dialog, "Konfiguration ändern mit <Return>")) << dialog;
    EXPECT_FALSE(shows(dialog, "Name angeben")) << "Alt+D is not D";
    keys("Escape");
    waitFor("Änderungen in TORVA.CFG speichern (J/N) ?");
    keys("n");
    EXPECT_TRUE(waitUntilGone("Änderungen in TORVA.CFG", 30s)) << screen();
    leave();
}

// Directory names of the PC's 8.3 form are listed whole; longer names are
// cut, and two of them never look alike.
TEST_F(TerminalTest, long_directory_names_sharing_a_prefix_are_told_apart) {
    for (const char* name : {"picture_archive_2023", "picture_archive_2024", "wetterka.old"})
        std::filesystem::create_directory(directory / name);
    startTorva(audioOption());
    waitFor("(D)atei, (K)onfig");
    command("d", "Name angeben : [Disk:] [Pfad] [Name.ext]");
    keys("Enter");
    // The names come in order: the screen is read once the last one shows.
    const std::string listing = waitFor(".\\wetterka.old");
    EXPECT_TRUE(shows(listing, ".\\picture_~1")) << listing;
    EXPECT_TRUE(shows(listing, ".\\picture_~2")) << listing;
    keys("Escape");
    // The browser must be gone before X comes: an Esc followed at once by a
    // letter is how a terminal sends Alt with that letter.
    EXPECT_TRUE(waitUntilGone(".\\picture_~1", 30s)) << screen();
    leave();
}

// A transmission whose key line cannot be opened is not started, and the
// operator is told so at every S and T: on the air the transmitter must be
// keyed. Port 0x300 has no serial device.
TEST_F(TerminalTest, a_send_whose_key_line_cannot_be_opened_is_not_started) {
    HardwareSettings hardware;
    hardware.pttPort = 0x300;
    ASSERT_TRUE(saveSettings((directory / "TORVA.CFG").string(), hardware, TransmitParameters{}));
    ASSERT_NO_FATAL_FAILURE(startWithPicture("--settings TORVA.CFG --realtime " + audioOption()));
    for (const char* key : {"s", "s", "t"}) {
        const std::string box = command(key, "no serial device stands for port 0x300");
        EXPECT_TRUE(shows(box, "nothing was sent")) << box;
        EXPECT_FALSE(shows(box, "Bild senden") || shows(box, "Testsendung")) << box;
        keys("Space");
        EXPECT_TRUE(waitUntilGone("no serial device", 30s)) << screen();
    }
    const std::string screenAfter = screen();
    EXPECT_FALSE(shows(screenAfter, "Bild senden") || shows(screenAfter, "Testsendung")) << screenAfter;
    leave();
    EXPECT_FALSE(std::filesystem::exists(directory / "out.wav")) << "nothing was sent";
}

// Once the audio output has failed (here the file size limit stands for a
// full disk), S and T say why at every try instead of doing nothing.
TEST_F(TerminalTest, after_the_audio_output_failed_every_send_says_why) {
    ASSERT_TRUE(writeFaxPicture((directory / "wetter.001").string(), 800, 5, false));
    startTorva(audioOption(), 80, 25, "ulimit -f 500 && ");
    waitFor("(D)atei, (K)onfig");
    // The test signal fails on its way: the failure is told as it happens.
    command("t", "cannot write the audio to");
    keys("Space");
    EXPECT_TRUE(waitUntilGone("cannot write the audio", 30s)) << screen();
    choosePicture();
    for (const char* key : {"t", "s"}) {
        const std::string box = words(command(key, "cannot write the audio to"));
        EXPECT_TRUE(shows(box, "File too large; nothing more can be sent in this run")) << box;
        keys("Space");
        EXPECT_TRUE(waitUntilGone("cannot write the audio", 30s)) << screen();
    }
    const std::string after = command("x", "rc=");
    EXPECT_TRUE(shows(after, "rc=1")) << after;
}

// The sound device fails while the screen is up: an ALSA configuration whose
// default device writes to /dev/full. What ALSA and PortAudio write to
// standard error goes to the log, which is held while the screen is up and
// comes out after it; the box says what failed and what to do.
TEST_F(TerminalTest, a_failing_sound_device_leaves_no_library_text_on_the_screen) {
    const std::filesystem::path configuration = directory / "full.conf";
    std::ofstream(configuration) << "pcm.!default {\n type file\n slave.pcm \"null\"\n file \"/dev/full\"\n"
                                    " format \"raw\"\n}\npcm.null {\n type null\n}\n";
    startTorva("--audio default", 80, 25, "ALSA_CONFIG_PATH=" + configuration.string() + " ");
    std::string started;
    for (const auto end = Clock::now() + 60s; Clock::now() < end; std::this_thread::sleep_for(20ms))
        if (shows(started = screen(), "(D)atei, (K)onfig") || shows(started, "rc=")) break;
    if (shows(started, "rc=")) GTEST_SKIP() << "no sound device to be had here:\n" << started;

    const std::string box = words(command("t", "failed while playing"));
    EXPECT_TRUE(shows(box, "No space left on device")) << box;
    EXPECT_TRUE(shows(box, "--audio FILE.wav")) << box;
    const auto expectNoLibraryText = [](const std::string& seen) {
        for (const char* text : {"ALSA", "Expression", "pa_linux_alsa", "Unanticipated"})
            EXPECT_FALSE(shows(seen, text)) << text << " on the screen:\n" << seen;
    };
    expectNoLibraryText(box);
    keys("Space");
    EXPECT_TRUE(waitUntilGone("failed while playing", 30s)) << screen();
    waitFor("(D)atei, (K)onfig");
    expectNoLibraryText(screen());

    // The program ends with the failure as its status and the terminal
    // given back. What goes to the log here depends on which thread noticed
    // the failure first; that the held log comes out after the screen is
    // checked by the modul test below and the terminal backend's own tests.
    const std::string after = command("x", "rc=");
    EXPECT_TRUE(shows(after, "rc=1")) << after;
    EXPECT_TRUE(shows(after, "terminal-restored")) << after;
}

// S with a picture whose modul is not the IOC of the APT start tone sends
// it all the same; the line that says so goes to the log, which the
// terminal shows after the screen, not onto the screen.
TEST_F(TerminalTest, a_modul_that_is_not_the_modes_ioc_is_named_in_the_log) {
    const std::string settings = (directory / "wefax.cfg").string();
    TransmitParameters wefax576;
    wefax576.aptStart = 300;
    wefax576.aptStop = 450;
    wefax576.frequencySwing = 800;
    ASSERT_TRUE(saveSettings(settings, HardwareSettings{}, wefax576));
    ASSERT_NO_FATAL_FAILURE(startWithPicture(audioOption() + " --settings " + settings));  // modul 288
    command("s", "Bild senden");
    EXPECT_TRUE(waitUntilGone("Bild senden", 30s)) << screen();
    EXPECT_FALSE(shows(screen(), "has modul")) << screen();
    const std::string after = command("x", "rc=");
    EXPECT_TRUE(shows(after, "torva: wetter.001 has modul 288, but the APT start tone of 300 Hz"))
        << after;
    EXPECT_TRUE(shows(after, "rc=0")) << after;
}

// While the terminal is too small for the screen it asks to be enlarged,
// and keys wait for that; but any key stops a transmission, and so does
// Ctrl-C.
TEST_F(TerminalTest, a_key_stops_a_transmission_while_the_terminal_is_too_small) {
    ASSERT_NO_FATAL_FAILURE(startWithPicture("--realtime " + audioOption()));

    command("s", "TX  eingeschaltet");
    resize(60, 20);
    // The key comes during the first five seconds, in which torva tests no
    // key: it waits in the terminal until they end, when torva finds the
    // terminal too small and shows the request. The key is pressed while the
    // request is shown when it was still unread after the resize.
    keys("a");
    for (const auto end = Clock::now() + 3s; unreadInput() == 0 && Clock::now() < end;)
        std::this_thread::sleep_for(5ms);
    for (const auto end = Clock::now() + 60s; unreadInput() > 0 && Clock::now() < end;)
        std::this_thread::sleep_for(20ms);
    waitFor("zu klein");
    resize(80, 25);
    waitFor("(D)atei, (K)onfig");  // drawn again at the new size
    // Without the key the box would stay for the APT start tone, the 12 s of
    // preparation, the phasing and the picture: well over 30 s.
    ASSERT_TRUE(waitUntilGone("Bild senden", 20s)) << screen();

    command("s", "TX  eingeschaltet");
    resize(60, 20);
    keys("C-c");
    const std::string ended = waitFor("rc=");
    EXPECT_TRUE(shows(ended, "terminal-restored")) << ended;
    EXPECT_TRUE(shows(ended, "rc=130")) << ended;
}

}  // namespace
