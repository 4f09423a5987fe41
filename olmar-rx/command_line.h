// olmar-rx's command line:
//   olmar-rx [options] INPUT [OUTPUT]
#pragma once

#include <optional>
#include <string>

#include "reception_mode.h"

struct CommandLine {
    std::string input;     // a file, "-" for a WAV stream on standard input
    std::string output;    // the base name; empty: from the input's name
    std::string audioDevice;  // --audio: live reception from this device
    std::string liveInput;    // --live: live reception from this WAV stream ("-": standard input)
    std::string serveAddress; // --serve: the station page's address (default 127.0.0.1)
    int servePort = 0;        // and port; 0: no page, -1: any free port
    ModeName mode = ModeName::automatic;
    std::string settingsFile;  // --settings: a TORVA.CFG
    ModelOverrides overrides;
    bool noApt = false;
    int channel = 1;
    bool force = false;
    bool view = false;
    bool help = false;
    bool version = false;
};

// argv[1..argc-1]; "--option value" and "--option=value" both work.
// Returns 0, or -1 with a one-line message in error.
int parseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error);

const char* usageText();

// Live reception, from a sound device or a stream.
inline bool isLive(const CommandLine& line) { return !line.audioDevice.empty() || !line.liveInput.empty(); }

// The output base of an input: its name without the extension and -rx
// after it, in its folder, so no file the picture was sent from is met.
std::string defaultOutputBase(const std::string& input);
