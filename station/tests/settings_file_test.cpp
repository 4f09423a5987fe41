// "TORVA.CFG": loading with its range checks, saving, and the round trip.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "file_bytes.h"
#include "settings_file.h"
#include "settings_location.h"
#include "temporary_folder.h"

namespace {

class SettingsTest : public InTemporaryFolder {
protected:
    const std::filesystem::path directory = folder();
};

struct Settings {
    HardwareSettings hardware;
    TransmitParameters transmit;
};

// The file's bytes for these values, written by the codec (whose layout
// the_bytes_lie_in_file_order_little_endian checks byte by byte).
std::vector<uint8_t> settingsBytes(int32_t timerClock, uint16_t modemPort, uint16_t pttPort,
                                   std::array<uint16_t, 5> transmit) {
    const SettingsBytes bytes = encodeSettings({timerClock, modemPort, pttPort},
                                               {transmit[0], transmit[1], transmit[2], transmit[3], transmit[4]});
    return {bytes.begin(), bytes.end()};
}

std::string settingsFile(const std::filesystem::path& directory) { return (directory / "TORVA.CFG").string(); }

Settings load(const std::filesystem::path& directory) {
    Settings settings;
    loadSettings(settingsFile(directory), settings.hardware, settings.transmit);
    return settings;
}

void expectDefaults(const Settings& s) {
    EXPECT_EQ(s.hardware.timerClock, 1193182);
    EXPECT_EQ(s.hardware.modemPort, 0);
    EXPECT_EQ(s.hardware.pttPort, 0);
    EXPECT_EQ(s.transmit.aptStart, 200);
    EXPECT_EQ(s.transmit.aptStop, 300);
    EXPECT_EQ(s.transmit.linesPerMinute, 120);
    EXPECT_EQ(s.transmit.whiteFrequency, 2300);
    EXPECT_EQ(s.transmit.frequencySwing, 600);
}

TEST_F(SettingsTest, a_missing_file_gives_the_defaults) { expectDefaults(load(directory)); }

TEST(SettingsBytesTest, the_bytes_lie_in_file_order_little_endian) {
    const SettingsBytes expected = {
        0x40, 0x42, 0x0F, 0x00,  // timer clock 1000000
        0x78, 0x03,              // modem port 0x378
        0xE8, 0x02,              // PTT port 0x2E8
        0x14, 0x00,              // APT start 20
        0xBC, 0x02,              // APT stop 700
        0xF0, 0x00,              // 240 lines per minute
        0x88, 0x13,              // white frequency 5000
        0x84, 0x03,              // swing 900
    };
    EXPECT_EQ(encodeSettings({1000000, 0x378, 0x2E8}, {20, 700, 240, 5000, 900}), expected);
    // Written as they are, also out of range: a negative clock in two's complement.
    EXPECT_EQ(encodeSettings({-2, 0, 0}, {}).front(), 0xFE);
    EXPECT_EQ(encodeSettings({-2, 0, 0}, {})[3], 0xFF);
}

TEST_F(SettingsTest, a_good_file_is_taken_whole) {
    writeBytes(directory / "TORVA.CFG", settingsBytes(1400000, 0x378, 0x2E8, {20, 700, 240, 5000, 900}));
    const Settings s = load(directory);
    EXPECT_EQ(s.hardware.timerClock, 1400000);
    EXPECT_EQ(s.hardware.modemPort, 0x378);
    EXPECT_EQ(s.hardware.pttPort, 0x2E8);
    EXPECT_EQ(s.transmit.aptStart, 20);
    EXPECT_EQ(s.transmit.aptStop, 700);
    EXPECT_EQ(s.transmit.linesPerMinute, 240);
    EXPECT_EQ(s.transmit.whiteFrequency, 5000);
    EXPECT_EQ(s.transmit.frequencySwing, 900);
}

TEST_F(SettingsTest, a_short_file_fills_the_fields_it_reaches_in_full) {
    std::vector<uint8_t> bytes = settingsBytes(1000000, 0x278, 0x3F8, {21, 22, 30, 1000, 100});
    bytes.resize(7);  // timer clock, modem port and half of the PTT port
    writeBytes(directory / "TORVA.CFG", bytes);
    Settings s = load(directory);
    EXPECT_EQ(s.hardware.timerClock, 1000000);
    EXPECT_EQ(s.hardware.modemPort, 0x278);
    EXPECT_EQ(s.hardware.pttPort, 0);
    EXPECT_EQ(s.transmit.aptStart, 200);
    EXPECT_EQ(s.transmit.frequencySwing, 600);
}

TEST_F(SettingsTest, each_field_out_of_range_falls_back_by_itself) {
    struct Case {
        size_t offset;
        std::vector<uint8_t> bytes;  // little-endian value written at offset
        const char* what;
    };
    const Case cases[] = {
        {0, {0x3F, 0x42, 0x0F, 0x00}, "timer clock 999999"},
        {0, {0xC1, 0x5C, 0x15, 0x00}, "timer clock 1400001"},
        {4, {0xFF, 0x01}, "modem port 0x1FF"},
        {4, {0x00, 0x04}, "modem port 0x400"},
        {6, {0xFF, 0x01}, "PTT port 0x1FF"},
        {8, {19, 0}, "APT start 19"},
        {8, {0xBD, 0x02}, "APT start 701"},
        {10, {0xFF, 0xFF}, "APT stop -1"},
        {12, {29, 0}, "29 lines per minute"},
        {12, {0x2C, 0x01}, "300 lines per minute"},
        {14, {0xE7, 0x03}, "white frequency 999"},
        {14, {0x89, 0x13}, "white frequency 5001"},
        {16, {99, 0}, "swing 99"},
        {16, {0x85, 0x03}, "swing 901"},
    };
    const std::vector<uint8_t> good = settingsBytes(1300000, 0x278, 0x2F8, {400, 500, 60, 1900, 800});
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<long>(c.offset));
        writeBytes(directory / "TORVA.CFG", bytes);
        const Settings s = load(directory);
        const bool bad[8] = {c.offset == 0, c.offset == 4, c.offset == 6, c.offset == 8,
                             c.offset == 10, c.offset == 12, c.offset == 14, c.offset == 16};
        EXPECT_EQ(s.hardware.timerClock, bad[0] ? 1193182 : 1300000) << c.what;
        EXPECT_EQ(s.hardware.modemPort, bad[1] ? 0 : 0x278) << c.what;
        EXPECT_EQ(s.hardware.pttPort, bad[2] ? 0 : 0x2F8) << c.what;
        EXPECT_EQ(s.transmit.aptStart, bad[3] ? 200 : 400) << c.what;
        EXPECT_EQ(s.transmit.aptStop, bad[4] ? 300 : 500) << c.what;
        EXPECT_EQ(s.transmit.linesPerMinute, bad[5] ? 120 : 60) << c.what;
        EXPECT_EQ(s.transmit.whiteFrequency, bad[6] ? 2300 : 1900) << c.what;
        EXPECT_EQ(s.transmit.frequencySwing, bad[7] ? 600 : 800) << c.what;
    }
}

TEST_F(SettingsTest, a_port_base_outside_the_tables_is_kept_when_in_range) {
    writeBytes(directory / "TORVA.CFG", settingsBytes(1193182, 0x3BC, 0x300, {200, 300, 120, 2300, 600}));
    const Settings s = load(directory);
    EXPECT_EQ(s.hardware.modemPort, 0x3BC);
    EXPECT_EQ(s.hardware.pttPort, 0x300);
}

TEST_F(SettingsTest, a_read_only_file_still_counts) {
    writeBytes(directory / "TORVA.CFG", settingsBytes(1234567, 0, 0, {200, 300, 90, 2300, 600}));
    chmod((directory / "TORVA.CFG").c_str(), 0444);
    EXPECT_EQ(load(directory).transmit.linesPerMinute, 90);
}

TEST_F(SettingsTest, saving_writes_18_bytes_that_load_back) {
    Settings saved;
    saved.hardware = {1100000, 0x278, 0x3E8};
    saved.transmit = {650, 21, 240, 1000, 100};
    writeBytes(directory / "TORVA.CFG", std::vector<uint8_t>(40, 0x55));  // longer than the settings
    ASSERT_TRUE(saveSettings(settingsFile(directory), saved.hardware, saved.transmit));
    EXPECT_EQ(readBytes(directory / "TORVA.CFG"),
              settingsBytes(1100000, 0x278, 0x3E8, {650, 21, 240, 1000, 100}));
    const Settings loaded = load(directory);
    EXPECT_EQ(loaded.hardware.timerClock, 1100000);
    EXPECT_EQ(loaded.hardware.modemPort, 0x278);
    EXPECT_EQ(loaded.hardware.pttPort, 0x3E8);
    EXPECT_EQ(loaded.transmit.aptStart, 650);
    EXPECT_EQ(loaded.transmit.aptStop, 21);
    EXPECT_EQ(loaded.transmit.linesPerMinute, 240);
    EXPECT_EQ(loaded.transmit.whiteFrequency, 1000);
    EXPECT_EQ(loaded.transmit.frequencySwing, 100);
}

TEST_F(SettingsTest, more_than_240_lines_per_minute_saved_come_back_as_120) {
    Settings saved;
    saved.transmit.linesPerMinute = 480;
    ASSERT_TRUE(saveSettings(settingsFile(directory), saved.hardware, saved.transmit));
    EXPECT_EQ(readBytes(directory / "TORVA.CFG").size(), 18u);
    EXPECT_EQ(load(directory).transmit.linesPerMinute, 120);
}

TEST_F(SettingsTest, saving_makes_a_missing_folder_and_fails_where_none_can_be_made) {
    Settings saved;
    saved.transmit.aptStart = 300;
    ASSERT_TRUE(saveSettings(settingsFile(directory / "config" / "olmar"), saved.hardware, saved.transmit));
    EXPECT_EQ(load(directory / "config" / "olmar").transmit.aptStart, 300);
    writeBytes(directory / "plain", {1, 2, 3});
    EXPECT_FALSE(saveSettings(settingsFile(directory / "plain"), {}, {}));
}

// A FIFO would block the start until someone writes to it; a folder holds no settings.
TEST_F(SettingsTest, a_settings_file_that_is_no_regular_file_is_ignored_and_never_waited_on) {
    ASSERT_EQ(mkfifo((directory / "fifo").c_str(), 0644), 0);
    Settings settings;
    loadSettings((directory / "fifo").string(), settings.hardware, settings.transmit);
    expectDefaults(settings);
    EXPECT_FALSE(saveSettings((directory / "fifo").string(), settings.hardware, settings.transmit));
    std::filesystem::create_directory(directory / "TORVA.CFG");
    expectDefaults(load(directory));
    EXPECT_FALSE(saveSettings(settingsFile(directory), settings.hardware, settings.transmit));
}

TEST(SettingsLocationTest, beside_the_program_in_its_build_tree_per_user_when_installed_or_named) {
    struct Case {
        SettingsPlaces places;
        const char* chosen;
    };
    const Case cases[] = {
        {{"", "/src/olmar/build/torva/", true, "/x", "/home/op"}, "/src/olmar/build/torva/TORVA.CFG"},
        {{"", "/usr/bin/", false, "/home/op/cfg", "/home/op"}, "/home/op/cfg/olmar/TORVA.CFG"},
        {{"", "/usr/bin/", false, "", "/home/op"}, "/home/op/.config/olmar/TORVA.CFG"},
        {{"", "/usr/bin/", false, "relative", "/home/op"}, "/home/op/.config/olmar/TORVA.CFG"},
        {{"", "/usr/bin/", false, "", ""}, "/usr/bin/TORVA.CFG"},
        {{"station.cfg", "/opt/olmar/", true, "/x", "/home/op"}, "station.cfg"},
    };
    for (const Case& c : cases) EXPECT_EQ(chooseSettingsFile(c.places), c.chosen) << c.chosen;
}

// The environment rules on the real file system: an installed program, in
// a folder it may write to and with a TORVA.CFG already beside it, still
// keeps its settings in the operator's home; only the build folder itself
// keeps them beside the program.
TEST_F(SettingsTest, an_installed_program_keeps_its_settings_in_the_home_even_in_a_writable_folder) {
    struct SavedVariable {
        explicit SavedVariable(const char* name) : name_(name) {
            if (const char* value = getenv(name)) value_ = value, set_ = true;
        }
        ~SavedVariable() { set_ ? setenv(name_, value_.c_str(), 1) : unsetenv(name_); }
        const char* name_;
        std::string value_;
        bool set_ = false;
    } home("HOME"), xdg("XDG_CONFIG_HOME");
    const std::filesystem::path installed = directory / "bin";
    std::filesystem::create_directory(installed);
    const std::string installedFolder = installed.string() + "/";
    ASSERT_TRUE(saveSettings(settingsFile(installed), HardwareSettings{}, TransmitParameters{}));
    setenv("HOME", directory.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(findSettingsFile("", installedFolder, directory.string()),
              (directory / ".config" / "olmar" / "TORVA.CFG").string());
    setenv("XDG_CONFIG_HOME", (directory / "xdg").c_str(), 1);
    EXPECT_EQ(findSettingsFile("", installedFolder, directory.string()),
              (directory / "xdg" / "olmar" / "TORVA.CFG").string());
    EXPECT_EQ(findSettingsFile("", installedFolder, ""), (directory / "xdg" / "olmar" / "TORVA.CFG").string());
    EXPECT_EQ(findSettingsFile("", directory.string() + "/", directory.string()), settingsFile(directory));
    EXPECT_EQ(findSettingsFile("named.cfg", directory.string() + "/", directory.string()), "named.cfg");
}

}  // namespace
