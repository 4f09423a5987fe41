// What the operator tests share: a session on the TextConsole model with a
// scripted keyboard and a PC that does nothing, reading screen rows back as
// text, working in a temporary directory, and writing small picture files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cp437.h"
#include "fax_fixture.h"
#include "fax_header.h"
#include "scripted_keyboard.h"
#include "temporary_folder.h"
#include "text_console.h"
#include "text_windows.h"
#include "torva_session.h"

// The dialogs never touch the hardware; every operation is a no-op.
class QuietHardware final : public PcHardware {
public:
    void loadTimer0(uint16_t) override {}
    uint16_t readTimer0() override { return 0; }
    void loadTimer2(uint16_t) override {}
    void speakerOn() override {}
    void speakerOff() override {}
    void steadyTone(unsigned) override {}
    void endOfInterrupt() override {}
    TimerHandler timerVector() override { return {}; }
    void setTimerVector(TimerHandler) override {}
    void interruptsOff() override {}
    void interruptsOn() override {}
    void printerPort(uint16_t, uint8_t) override {}
    void serialModemControl(uint16_t, uint8_t) override {}
    void waitMilliseconds(unsigned) override {}
    bool keyWaiting() override { return false; }
    void idle() override {}
};

// Hands on the scripted keys and lets a test look at the screen before
// each key is read (the second half of an extended key is not a key of its own).
class WatchedKeys final : public KeySource {
public:
    explicit WatchedKeys(ScriptedKeyboard& keys) : keys_(keys) {}
    void watch(std::function<void(int key)> look) {
        look_ = std::move(look);
        keysRead_ = 0;
    }
    int readKey() override {
        if (!secondHalf_ && look_) look_(keysRead_++);
        const int code = keys_.readKey();
        secondHalf_ = code == 0 && !secondHalf_;
        return code;
    }
    bool keyWaiting() override { return keys_.keyWaiting(); }

private:
    ScriptedKeyboard& keys_;
    std::function<void(int)> look_;
    int keysRead_ = 0;
    bool secondHalf_ = false;
};

using Screen = std::vector<Cell>;

class OperatorTest : public ::testing::Test {
protected:
    ScriptedKeyboard keys;
    TextConsole console{&keys};
    WindowStack windows{console};
    QuietHardware hardware;
    TorvaSession session{hardware, console, windows};

    // The characters of screen row `row` from column `from` to `to`, as UTF-8.
    std::string text(int row, int from, int to) const {
        std::string codes;
        for (int column = from; column <= to; ++column) codes += static_cast<char>(console.cell(column, row).character);
        return cp437ToUtf8(codes);
    }
    uint8_t attributeAt(int column, int row) const { return console.cell(column, row).attribute; }
    bool attributesAre(int row, int from, int to, uint8_t attribute) const {
        for (int column = from; column <= to; ++column) {
            if (attributeAt(column, row) != attribute) return false;
        }
        return true;
    }
    Screen screen() const {
        Screen cells;
        for (int row = 1; row <= TextConsole::kRows; ++row) {
            for (int column = 1; column <= TextConsole::kColumns; ++column) cells.push_back(console.cell(column, row));
        }
        return cells;
    }
    // Every cell different from its neighbours, so a restore in the wrong place shows.
    void fillScreenWithPattern() {
        console.setWindow(1, 1, 80, 25);
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                if (column == 80 && row == 25) continue;  // the last cell would scroll the screen
                console.setAttribute(static_cast<uint8_t>(row * 3 + column));
                console.moveTo(column, row);
                console.writeChar(static_cast<uint8_t>('A' + (row + column) % 26));
            }
        }
    }
    // The active window's top-left cell in screen coordinates, found by writing there.
    std::pair<int, int> activeWindowCorner() {
        console.moveTo(1, 1);
        return {console.screenCursorColumn(), console.screenCursorRow()};
    }
};

// A test working in a fresh temporary directory, left again afterwards.
class DirectoryTest : public OperatorTest {
protected:
    void SetUp() override {
        startDirectory = std::filesystem::current_path();
        std::filesystem::current_path(directory);
    }
    void TearDown() override { std::filesystem::current_path(startDirectory); }
    void touch(const std::string& name) {
        FILE* file = std::fopen((directory / name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    TemporaryFolder folder{"torva-operator"};
    const std::filesystem::path directory = folder.path();
    std::filesystem::path startDirectory;
};

// Writes a version 3.3 grey picture of `lines` lines of a grey ramp.
inline bool writeFaxPicture(const std::string& path, uint16_t pixelsPerLine, int lines, bool grey64) {
    const int levels = grey64 ? 64 : 16;
    return writeVersion33Picture(path, pixelsPerLine, lines, grey64,
                                 [levels](int line, int x) { return static_cast<uint8_t>((x + line) % levels); });
}
