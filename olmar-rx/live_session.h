// olmar-rx --audio and --live: live reception from a sound device until
// Ctrl-C or a key, or from a WAV stream until it ends or Ctrl-C, one pair
// of files per picture received.
#pragma once

#include "command_line.h"
#include "live_observer.h"
#include "receiver.h"

// The exit status: 0 when at least one picture was received completely and
// written, 1 otherwise.
// An observer (the station page) is told what happens as it happens.
int runLiveSession(const CommandLine& line, const ReceiverOptions& options, ReceptionMonitor& monitor,
                   LiveObserver* observer = nullptr);
