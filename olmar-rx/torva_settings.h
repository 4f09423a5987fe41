// The transmit parameters of a TORVA.CFG, read by torva's own settings
// loader, for --mode torva --settings FILE.
#pragma once

#include <string>

#include "reception_mode.h"

// Returns 0, or -1 with a one-line reason (the file cannot be read).
int loadTorvaParameters(const std::string& file, TorvaParameters& parameters, std::string& error);
