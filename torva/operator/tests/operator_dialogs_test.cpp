// The K and P dialogs: their fields, ranges, conversions and the J/N question.
#include <gtest/gtest.h>

#include <fstream>

#include "key_codes.h"
#include "operator_fixture.h"
#include "settings_dialogs.h"

namespace {

class DialogsTest : public DirectoryTest {
protected:
    void SetUp() override {
        DirectoryTest::SetUp();
        session.settingsFile = (directory / "TORVA.CFG").string();
        console.setKeySource(&watched);
        // The main screen's parameter panel, as start-up leaves it.
        console.setAttribute(31);
        console.clearWindow();
        console.setAttribute(112);
        console.setWindow(kParameterPanelLeft, kParameterPanelTop, kParameterPanelRight, kParameterPanelBottom);
        console.clearWindow();
        windows.drawFrame(kParameterPanelLeft, kParameterPanelTop, kParameterPanelRight, kParameterPanelBottom,
                          "Sendeparameter :");
        writeParameterPanel(console, session.transmitParameters);
        console.setWindow(1, 1, 80, 25);
    }
    bool settingsFileExists() const { return std::filesystem::exists(directory / "TORVA.CFG"); }
    // The screen row of the highlighted value (attribute 15) at `column`, or 0.
    int highlightedRow(int column) const {
        for (int row = 1; row <= 25; ++row) {
            if (attributeAt(column, row) == 15) return row;
        }
        return 0;
    }

    WatchedKeys watched{keys};
};

TEST_F(DialogsTest, hardware_dialog_edits_until_each_value_fits_and_saves_on_j) {
    const Screen before = screen();
    keys.press(keyEnter);
    keys.type("999\r");  // below 1.0 MHz: typed again
    keys.type("1300000\r");
    keys.press(keyEnter);
    keys.type("5\r");  // no PTT port 5: typed again
    keys.type("1\r");
    keys.press(keyEscape);
    keys.type("xj");
    std::string question;
    watched.watch([&](int) { question = text(14, 17, 58); });
    editHardwareSettings(session);
    EXPECT_EQ(session.hardwareSettings.timerClock, 1300000);
    EXPECT_EQ(session.hardwareSettings.pttPort, 0x3F8);
    EXPECT_EQ(session.hardwareSettings.modemPort, 0);
    EXPECT_EQ(question, "Änderungen in TORVA.CFG speichern (J/N) ? ");
    EXPECT_EQ(std::filesystem::file_size(directory / "TORVA.CFG"), 18u);
    EXPECT_EQ(screen(), before) << "both boxes leave no trace";
    EXPECT_EQ(windows.depth(), 0u);
}

// A save that fails (here the settings file is a folder) is not passed
// over in silence: the disk-access error follows the question.
TEST_F(DialogsTest, a_failed_save_shows_the_disk_access_error) {
    std::filesystem::create_directory(directory / "TORVA.CFG");
    keys.press(keyEscape);
    keys.type("j");
    keys.press(keyEnter);  // answers the message
    std::string shown;
    watched.watch([&](int key) {
        if (key != 2) return;
        for (int row = 1; row <= 25; ++row) shown += text(row, 1, 80) + "\n";
    });
    editHardwareSettings(session);
    EXPECT_NE(shown.find("Fehler beim Disk-Zugriff"), std::string::npos) << shown;
    EXPECT_EQ(windows.depth(), 0u);
}

TEST_F(DialogsTest, hardware_dialog_shows_ports_by_their_table_numbers) {
    struct Case {
        uint16_t pttPort, modemPort;
        const char* pttShown;
        const char* modemShown;
    };
    const Case cases[] = {
        {0x3F8, 0x378, "       1", "       1"},
        {0x2E8, 0x278, "       4", "       2"},
        {0, 0, "       0", "       0"},
        {0x300, 0x3BC, "      -1", "      -1"},
    };
    for (const Case& c : cases) {
        session.hardwareSettings = {1193182, c.modemPort, c.pttPort};
        std::string labels, clock, ptt, modem;
        watched.watch([&](int key) {
            if (key != 0) return;
            labels = text(12, 12, 37) + "|" + text(13, 12, 45) + "|" + text(14, 12, 49);
            clock = text(12, 55, 62);
            ptt = text(13, 55, 62);
            modem = text(14, 55, 62);
        });
        // Leaving every field with Down and Esc: a base the table lacks stays as it was.
        keys.pressExtended(80);
        keys.pressExtended(80);
        keys.press(keyEscape);
        keys.press('n');
        editHardwareSettings(session);
        EXPECT_EQ(labels,
                  "Timerfrequenz [1.0M..1.4M]|RS232-Port für PTT [1..4/keiner=0]|"
                  "Printer-Port für Modem [1/2/Lautspr=0]");
        EXPECT_EQ(clock, " 1193182");
        EXPECT_EQ(ptt, c.pttShown);
        EXPECT_EQ(modem, c.modemShown);
        EXPECT_EQ(session.hardwareSettings.pttPort, c.pttPort);
        EXPECT_EQ(session.hardwareSettings.modemPort, c.modemPort);
    }
    EXPECT_FALSE(settingsFileExists());
}

TEST_F(DialogsTest, hardware_dialog_stores_no_ptt_port_and_the_second_printer_port) {
    session.hardwareSettings.pttPort = 0x2F8;
    keys.pressExtended(80);
    keys.type("\r0\r");   // PTT: none
    keys.type("\r2\r");   // modem: 0x278
    keys.press(keyEscape);
    keys.press('N');
    editHardwareSettings(session);
    EXPECT_EQ(session.hardwareSettings.pttPort, 0);
    EXPECT_EQ(session.hardwareSettings.modemPort, 0x278);
}

TEST_F(DialogsTest, up_and_down_wrap_around_the_fields) {
    std::vector<int> hardwareRows, parameterRows;
    watched.watch([&](int) { hardwareRows.push_back(highlightedRow(55)); });
    keys.pressExtended(72);  // field 1 -> 3
    keys.pressExtended(80);  // field 3 -> 1
    keys.press(keyEscape);
    keys.press('n');
    editHardwareSettings(session);
    EXPECT_EQ(hardwareRows, (std::vector<int>{12, 14, 12, 0}));

    watched.watch([&](int) { parameterRows.push_back(highlightedRow(51)); });
    keys.pressExtended(72);  // field 1 -> 5
    keys.pressExtended(80);  // field 5 -> 1
    keys.press(keyEscape);
    keys.press('n');
    editTransmitParameters(session);
    EXPECT_EQ(parameterRows, (std::vector<int>{17, 21, 17, 0}));
}

TEST_F(DialogsTest, parameter_dialog_edits_the_deviation_as_half_the_swing) {
    std::ofstream(directory / "TORVA.CFG") << "unchanged";
    const auto before = std::filesystem::file_size(directory / "TORVA.CFG");
    std::string title;
    watched.watch([&](int key) {
        if (key == 0) title = text(16, 24, 54);
    });
    EXPECT_EQ(text(21, 14, 55), "Frequenzhub +/- [50..450 Hz]           300");
    keys.pressExtended(72);
    keys.press(keyEnter);
    keys.type("451\r");  // above 450: typed again
    keys.type("450\r");
    keys.press(keyEnter);  // field 1, now current: an empty line keeps 200
    keys.press(keyEnter);
    keys.press(keyEscape);
    keys.press('n');
    editTransmitParameters(session);
    EXPECT_EQ(title, " Parameter ändern mit <Return> ");
    EXPECT_EQ(session.transmitParameters.frequencySwing, 900);
    EXPECT_EQ(session.transmitParameters.aptStart, 200);
    EXPECT_EQ(text(21, 51, 55), "  450");
    std::string border = "┌";
    for (int column = 13; column <= 30; ++column) border += "─";
    border += " Sendeparameter : ";
    for (int column = 49; column <= 67; ++column) border += "─";
    EXPECT_EQ(text(16, 12, 68), border + "┐")
        << "the panel's own title is back in a whole top border";
    EXPECT_TRUE(attributesAre(17, 51, 55, 112));
    EXPECT_EQ(std::filesystem::file_size(directory / "TORVA.CFG"), before) << "N leaves the file alone";
}

TEST_F(DialogsTest, parameter_dialog_ranges) {
    struct Case {
        int field;           // 1..5
        const char* typed;   // lines ending in \r; the last must fit
        uint16_t TransmitParameters::*stored;
        uint16_t value;
    };
    const Case cases[] = {
        {1, "19\r701\r20\r", &TransmitParameters::aptStart, 20},
        {2, "700\r", &TransmitParameters::aptStop, 700},
        {3, "481\r29\r480\r", &TransmitParameters::linesPerMinute, 480},  // the dialog allows up to 480
        {4, "999\r5001\r1000\r", &TransmitParameters::whiteFrequency, 1000},
        {5, "49\r-1\r50\r", &TransmitParameters::frequencySwing, 100},
        {1, " +35x\r", &TransmitParameters::aptStart, 35},
        {2, "04501\r", &TransmitParameters::aptStop, 450},  // four characters at most
    };
    for (const Case& c : cases) {
        for (int down = 1; down < c.field; ++down) keys.pressExtended(80);
        keys.press(keyEnter);
        keys.type(c.typed);
        keys.press(keyEscape);
        keys.press('j');
        editTransmitParameters(session);
        EXPECT_EQ(session.transmitParameters.*c.stored, c.value) << c.typed;
        EXPECT_EQ(keys.pending(), 0u) << c.typed;
    }
    HardwareSettings hardware;
    TransmitParameters loaded;
    loadSettings((directory / "TORVA.CFG").string(), hardware, loaded);
    EXPECT_EQ(loaded.aptStart, 35);
    EXPECT_EQ(loaded.linesPerMinute, 120) << "480 lines per minute are not taken from the file";
    EXPECT_EQ(loaded.whiteFrequency, 1000);
}

TEST(DecimalValueTest, converts_as_the_dialogs_need) {
    const std::pair<const char*, long> cases[] = {
        {"1193182", 1193182}, {"  42", 42}, {"-7", -7}, {"+9", 9}, {"12ab", 12}, {"abc", 0}, {"", 0}, {"- 5", 0},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(decimalValue(text), value) << text;
}

}  // namespace
