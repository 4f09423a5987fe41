// Start-up, the command loop and leaving: the life of the interactive torva.
#pragma once

#include <string>

#include "torva_session.h"

// The line written to the terminal once the screen is given back.
constexpr const char* kGoodbyeLine = "GoodBye from Torva V2.0 ! \r\n\n";

// The directory of the torva executable, ending in a slash: where
// "TORVA.CFG" lives. argv0 is the fallback where /proc/self/exe is missing.
std::string findProgramDirectory(const char* argv0);

// Loads the settings and draws the main screen.
void startTorva(TorvaSession& session);

// One key at a time until X or Esc: D, K, P, S and T run their commands,
// in either case; every other key only writes the command line again.
void runCommandLoop(TorvaSession& session);

// Closes every box that is still open, goes back to the start directory
// and clears the screen in light grey on black.
void leaveTorva(TorvaSession& session, const std::string& startDirectory);
