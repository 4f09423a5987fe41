// The eight numbers torva keeps between runs, in "TORVA.CFG": the hardware
// settings of the PC and the transmit parameters. Where the file lives is
// settings_location.h's concern; these functions take its path. torva keeps
// the file, olmar-rx reads it to expect what torva sends.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc_clock.h"

struct HardwareSettings {
    int32_t timerClock = kPcInputClock;  // what the program believes the timer's input clock to be
    uint16_t modemPort = 0;        // printer port of the D/A modem; 0 = PC speaker
    uint16_t pttPort = 0;          // serial port keying the transmitter; 0 = none
};

struct TransmitParameters {
    uint16_t aptStart = 200;
    uint16_t aptStop = 300;
    uint16_t linesPerMinute = 120;
    uint16_t whiteFrequency = 2300;
    uint16_t frequencySwing = 600;  // white minus black frequency
};

constexpr const char* kSettingsFileName = "TORVA.CFG";
constexpr size_t kSettingsFileSize = 18;
using SettingsBytes = std::array<uint8_t, kSettingsFileSize>;

// The file's 18 bytes for these values, as saveSettings writes them; the
// values are written as they are, in range or not.
SettingsBytes encodeSettings(const HardwareSettings& hardware, const TransmitParameters& transmit);

// Loads the settings file at path; each field outside its range, or a file
// that is missing, short or not a regular file (a FIFO, a folder), gives
// that field's default.
void loadSettings(const std::string& path, HardwareSettings& hardware,
                  TransmitParameters& transmit);
// Writes the 18 bytes, making the file's folder first when it is missing;
// false when the file cannot be written in full or is not a regular file.
bool saveSettings(const std::string& path, const HardwareSettings& hardware,
                  const TransmitParameters& transmit);
// Loads a settings file named outright that must be there and be a regular
// file (--settings of olmar-rx and of a headless torva run): 0, or -1 with
// "FILE: cannot open: reason" or "FILE: not a settings file ..." in `error`.
int loadExistingSettings(const std::string& path, HardwareSettings& hardware, TransmitParameters& transmit,
                         std::string& error);
