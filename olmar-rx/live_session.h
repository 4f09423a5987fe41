// olmar-rx --audio: live reception from a sound device until Ctrl-C or a
// key, one pair of files per picture received.
#pragma once

#include "command_line.h"
#include "receiver.h"

// The exit status: 0 when at least one picture was received completely and
// written, 1 otherwise.
int runLiveSession(const CommandLine& line, const ReceiverOptions& options, ReceptionMonitor& monitor);
