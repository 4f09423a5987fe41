// Start-up, the main screen, the command loop and leaving, on the console
// model with a simulated PC.
#include <gtest/gtest.h>

#include "command_loop.h"
#include "display_text.h"
#include "simulated_pc.h"
#include "main_screen.h"
#include "operator_fixture.h"
#include "timer_speed.h"

namespace {

// Keys arrive one after the other: each counts as pressed only once the one
// before it has been read, so "keys waiting" means what it means at a real
// keyboard. The second half of an extended key waits as soon as the first
// half is read.
class TimedKeys final : public KeySource {
public:
    // The script's clock is the number of codes read after the early ones. It stays at 0 until
    // every early key is read; the comparison also keeps the unsigned subtraction from wrapping.
    // The first ordinary key is due at 1, so it does not count as waiting at start-up, and readKey
    // is what fetches it.
    TimedKeys() : script_([this] { return codesRead_ > early_ ? codesRead_ - early_ : 0; }) {}
    void press(int code) { script_.press(code, ++scheduled_); }
    void type(std::string_view text) {
        // Converted first, so that a character such as ä becomes one key code instead of two UTF-8
        // bytes; the cast keeps codes above 127 positive.
        for (char c : utf8ToCp437(text)) press(static_cast<uint8_t>(c));
    }
    void pressExtended(int scanCode) {
        // Both halves share one time, but reading them moves the clock by two, hence the second
        // increment. As the first key of a script it is due at 1: reading its first half brings
        // the clock to 1, so the second half waits, and the next key is due at 3.
        script_.pressExtended(scanCode, ++scheduled_);
        ++scheduled_;
    }
    // A key already pressed when the program starts.
    void pressBeforeStart(int code) {
        script_.press(code, 0);
        ++early_;
    }

    // Called before the code is taken, so it sees the screen just as the program left it when it
    // asked for a key.
    std::function<void()> onRead;
    int readKey() override {
        if (onRead) onRead();
        const int code = script_.readKey();
        ++codesRead_;
        return code;
    }
    bool keyWaiting() override { return script_.keyWaiting(); }
    size_t pending() const { return script_.pending(); }
    int exhaustedReads() const { return script_.exhaustedReads(); }

private:
    // Declared ahead of script_, whose clock reads these counters, so they are initialised before
    // it is constructed.
    uint64_t codesRead_ = 0, scheduled_ = 0, early_ = 0;
    ScriptedKeyboard script_;
};

class ProgramTest : public DirectoryTest {
protected:
    void SetUp() override {
        DirectoryTest::SetUp();
        console.setKeySource(&timed);
        session.settingsFile = (directory / "TORVA.CFG").string();
    }
    // Runs the program from start-up to the end of leaving.
    void runTorva() {
        // The same order as in the interactive program: the loop needs the drawn screen and loaded
        // settings, and leaving comes last.
        startTorva(program);
        runCommandLoop(program);
        leaveTorva(program, directory.string());
    }

    // The order matters: pc takes the address of timed, and program is built on pc.
    TimedKeys timed;
    SimulatedPc pc{nullptr, &timed};
    TorvaSession program{pc, console, windows};
};

// Draws without startTorva, so no settings file is loaded and the swing set here is the one shown.
// Writing the command line after the panels also proves that it finds its way back to the full
// screen.
TEST_F(ProgramTest, main_screen_shows_every_element_in_its_place_and_colours) {
    program.transmitParameters.frequencySwing = 600;
    drawMainScreen(program);
    writeCommandLine(console);
    const std::string figure = std::to_string(program.timerSpeed) + "  ";
    EXPECT_EQ(text(1, 1, static_cast<int>(figure.size())), figure);
    // The title has 35 characters and ends in column 56; column 57 is read as well to show that a
    // blank follows.
    EXPECT_EQ(text(2, 22, 57), "O L M A R  -  T r a n s m i t t e r ");
    EXPECT_EQ(text(4, 14, 63), "Program zum senden von Bildern im KORAM-Fax-Format");
    EXPECT_NE(text(5, 16, 70).find("2.2"), std::string::npos);
    EXPECT_EQ(text(7, 8, 66), "(D)atei, (K)onfig, (P)arameter, (S)enden, (T)est, e(X)it ? ");

    EXPECT_EQ(text(9, 8, 10), "┌──");
    EXPECT_EQ(text(9, 31, 48), " Dateiparameter : ");
    EXPECT_EQ(text(14, 72, 72), "┘");
    EXPECT_EQ(text(16, 31, 48), " Sendeparameter : ");
    const std::pair<const char*, const char*> lines[] = {
        {"APT Start [20..700 Hz]", "  200"},         {"APT Stop [20..700 Hz]", "  300"},
        {"Zeilen/Minute [30..480 lpm]", "  120"},    {"Weißfrequenz [1000..5000 Hz]", " 2300"},
        {"Frequenzhub +/- [50..450 Hz]", "  300"},  // half the swing of 600
    };
    for (int i = 0; i < 5; ++i) {
        const std::string label = lines[i].first;
        // Counted in characters, not bytes: the label with ß has 28 characters in 29 bytes, so it
        // runs from column 14 to 41. The values stand right-aligned in columns 51 to 55.
        EXPECT_EQ(text(17 + i, 14, 13 + static_cast<int>(characterCount(label))), label);
        EXPECT_EQ(text(17 + i, 51, 55), lines[i].second);
    }

    // Outside the texts and the panels: blanks in bright white on blue.
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const bool inFilePanel = column >= 8 && column <= 72 && row >= 9 && row <= 14;
            const bool inParameterPanel = column >= 12 && column <= 68 && row >= 16 && row <= 22;
            if (inFilePanel || inParameterPanel) {
                // Attribute 112 is 0x70, black on light grey; 31 below is 0x1F, bright white on
                // blue. The frames belong to the panels here.
                EXPECT_EQ(attributeAt(column, row), 112) << column << "," << row;
                continue;
            }
            EXPECT_EQ(attributeAt(column, row), 31) << column << "," << row;
            const bool written = row == 1 || row == 2 || row == 4 || row == 5 || row == 7;
            if (!written) {
                EXPECT_EQ(text(row, column, column), " ") << column << "," << row;
            }
        }
    }
    EXPECT_EQ(text(10, 9, 71), std::string(63, ' ')) << "the file panel is empty until a file is chosen";
}

TEST_F(ProgramTest, keys_pressed_during_start_up_are_not_commands) {
    timed.pressBeforeStart('k');
    timed.pressBeforeStart('d');
    timed.press('x');
    startTorva(program);
    // Drawing the screen has thrown away k and d, which were due at 0, but not x, which is due at
    // 1. Had k survived, the loop would have opened its dialog.
    EXPECT_EQ(timed.pending(), 1u);
    runCommandLoop(program);
    EXPECT_EQ(timed.exhaustedReads(), 0);
    EXPECT_EQ(windows.depth(), 0u);
}

// What opens for each command key: the text at a place of its first box.
struct Command {
    const char* keys;                    // the command in lower and upper case
    std::vector<int> inDialog;           // the keys that leave its dialog
    int row, from, to;
    const char* shown;
};

TEST_F(ProgramTest, command_keys_work_in_either_case) {
    const Command commands[] = {
        {"dD", {13, 27}, 11, 20, 33, "Name angeben :"},
        {"kK", {27, 'n'}, 11, 23, 35, "Konfiguration"},
        {"pP", {27, 'n'}, 16, 25, 33, "Parameter"},
        {"sS", {' '}, 24, 24, 46, "zuerst Datei anwählen !"},
    };
    for (const Command& command : commands) {
        for (int upper = 0; upper < 2; ++upper) {
            std::string seen;
            int reads = 0;
            timed.onRead = [&] {
                // The first read fetches the command key; by the second the box is open and waits
                // for its own key, so its text is captured then. No key waits at start-up, so
                // drawing the screen adds no read to the count.
                if (++reads == 2) seen = text(command.row, command.from, command.to);
            };
            timed.press(command.keys[upper]);
            // For K and P, Esc leaves the dialog and n declines to save the settings, so no run
            // changes what the next one loads.
            for (int key : command.inDialog) timed.press(key);
            timed.press(upper ? 'X' : 'x');
            startTorva(program);
            runCommandLoop(program);
            EXPECT_EQ(seen, command.shown) << command.keys[upper];
            EXPECT_EQ(timed.pending(), 0u) << command.keys[upper];
            EXPECT_EQ(windows.depth(), 0u);
        }
    }
    EXPECT_EQ(timed.exhaustedReads(), 0);
}

TEST_F(ProgramTest, other_keys_only_write_the_command_line_again) {
    const Screen before = [&] {
        startTorva(program);
        // startTorva does not write the command line, so it is added here to get the picture the
        // loop shows at each read.
        writeCommandLine(console);
        return screen();
    }();
    // Down, Left and F10 send the scan codes of P, K and D; Ctrl-D is no D.
    timed.pressExtended(80);
    timed.pressExtended(75);
    timed.pressExtended(68);
    // Up, whose scan code 72 is the letter H, stands for the extended keys that match no command
    // letter.
    timed.pressExtended(72);
    timed.press('q');
    timed.press(4);
    timed.press(13);
    int reads = 0, unchanged = 0;
    timed.onRead = [&] {
        ++reads;
        if (screen() == before) ++unchanged;
    };
    timed.press(27);  // Esc leaves like X
    runCommandLoop(program);
    EXPECT_EQ(reads, 12) << "8 codes of extended keys, 4 ordinary keys";
    EXPECT_EQ(unchanged, reads) << "every key came back to the unchanged main screen";
    EXPECT_EQ(timed.pending(), 0u);
    EXPECT_EQ(timed.exhaustedReads(), 0);
}

TEST_F(ProgramTest, test_command_runs_the_test_transmission) {
    // Switched on before the run; one write of each of the two kinds, in any order, is enough to
    // pass.
    pc.recordWrites(true);
    timed.press('t');
    timed.press(' ');  // ends the test signal
    timed.press('x');
    runTorva();
    bool keyed = false, tone = false;
    for (const OutputWrite& write : pc.writes()) {
        keyed = keyed || write.kind == OutputKind::speakerGate;
        tone = tone || write.kind == OutputKind::timer2Load;
    }
    EXPECT_TRUE(keyed && tone);
}

TEST_F(ProgramTest, leaving_restores_the_start_directory_and_clears_in_grey) {
    std::filesystem::create_directory(directory / "FAX");
    timed.press('d');
    // The pattern names only a directory, which makes FAX the current one, so leaving has
    // something to restore.
    timed.type("FAX\\\r");
    timed.press(27);  // leaves the browser, the current directory stays FAX
    timed.press('X');
    runTorva();
    EXPECT_EQ(std::filesystem::current_path(), directory);
    for (int row = 1; row <= 25; ++row) {
        ASSERT_EQ(text(row, 1, 80), std::string(80, ' '));
        // Attribute 7 is light grey on black.
        ASSERT_TRUE(attributesAre(row, 1, 80, 7));
    }
    EXPECT_EQ(windows.depth(), 0u);
    // leaveTorva does not write this line; main does so after the terminal is stopped, which is
    // why the screen above is still blank.
    EXPECT_STREQ(kGoodbyeLine, "GoodBye from Torva V2.0 ! \r\n\n");
}

TEST_F(ProgramTest, leaving_closes_boxes_left_open) {
    windows.openWindow(10, 10, 20, 12, "offen");
    leaveTorva(program, directory.string());
    EXPECT_EQ(windows.depth(), 0u);
}

TEST(TimerSpeedTest, figure_has_a_floor_of_76_counts) {
    // The figure is twice the clock divided by the counts, rounded down: 2386364 / 76 gives 31399
    // and 2386364 / 77 gives 30991. Fewer than 76 counts are taken as 76.
    const std::pair<uint32_t, int16_t> cases[] = {{0, 31399}, {1, 31399}, {75, 31399}, {76, 31399},
                                                  {77, 30991}, {2386, 1000}, {65535, 36}};
    for (const auto& [elapsed, figure] : cases) EXPECT_EQ(timerSpeedFigure(1193182, elapsed), figure) << elapsed;
}

TEST(TimerSpeedTest, figure_is_a_signed_word) {
    // 2 x 1400000 / 76 = 36842 and 2 x 1300000 / 76 = 34210 do not fit a signed word.
    EXPECT_EQ(timerSpeedFigure(1400000, 0), -28694);
    // Values past 32767 wrap by 65536: 34210 becomes -31326.
    EXPECT_EQ(timerSpeedFigure(1300000, 76), -31326);
    // 2490292 / 76 is exactly 32767, the largest figure that does not wrap.
    EXPECT_EQ(timerSpeedFigure(1245146, 76), 32767);
    // One count decides the sign here: 2800000 / 85 = 32941 wraps to -32595, while / 86 = 32558
    // still fits.
    EXPECT_EQ(timerSpeedFigure(1400000, 85), -32595);
    EXPECT_EQ(timerSpeedFigure(1400000, 86), 32558);
}

TEST(TimerSpeedTest, measures_with_the_loaded_timer_clock) {
    SimulatedPc pc(nullptr, nullptr);
    const int16_t figure = measureTimerSpeed(pc, 1000000);
    // 30 is the figure for 65535 counts at this clock, 2000000 / 65535 rounded down.
    EXPECT_GE(figure, 30);
    EXPECT_LE(figure, 26315);  // 2 x 1000000 / 76
    // The PC's system clock ticks about every 55 ms, so 200 ms hold at least three whole ticks.
    EXPECT_GE(pc.systemTicks(), 3u) << "the 200 ms wait ran on the simulated PC";
}

TEST(ProgramDirectoryTest, is_the_directory_of_the_executable) {
    // The name passed in is not that of the running test program and has no directory, so an
    // absolute result must come from /proc/self/exe.
    const std::string directory = findProgramDirectory("torva");
    // Must hold before front() and back(), which are undefined on an empty string.
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(directory.front(), '/');
    EXPECT_EQ(directory.back(), '/');
    EXPECT_TRUE(std::filesystem::exists(directory + "torva_program_tests"));
}

}  // namespace
