// torva's command line:
//
//   torva [--audio default|DEVICE|FILE.wav|-] [--rate HZ] [--waveform sine|square]
//         [--ptt DEVICE] [--modem DEVICE] [--realtime] [--settings FILE]
//         [--send FILE | --test-signal] [transmit parameters for this run]
//         [-h | --help] [--version]
//
// read from one option table into what each layer is asked for: the
// platform's options for the hardware layer, the headless run for the
// transmissions, the settings file's name.
#pragma once

#include <string>

#include "headless_modes.h"
#include "platform_options.h"

struct TorvaCommandLine {
    PlatformOptions platform;
    std::string settingsFile;  // --settings FILE: this settings file instead of TORVA.CFG's usual place
    HeadlessRun run;           // --send or --test-signal, and the transmit parameters of this run
    bool help = false;
    bool version = false;
};

// argv[1..argc-1]; "--option value" and "--option=value" both work.
// Returns 0, or -1 with a one-line message in `error` (no usage appended).
int parseTorvaCommandLine(int argc, const char* const* argv, TorvaCommandLine& line, std::string& error);
// The usage text, several lines ending in a newline.
const char* torvaUsage();
