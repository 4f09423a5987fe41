// torva --send FILE and torva --test-signal: one transmission without the
// screen, with the settings of TORVA.CFG, exactly the sequence of the S or
// T command, and a progress line on standard error.
//
// main builds the machine (SimulatedPc) and the console with
// headlessKeySource() as their keys, loads the settings into the session
// and calls one of the runners; its result is the exit status. Ctrl-C
// ends the transmission the way a key does in the interactive program (the
// rest of the sequence runs without waits and the transmitter is released),
// and the runner then returns 1.
#pragma once

#include <string>

#include "key_source.h"
#include "torva_session.h"

// The keyboard of a headless run: a key is waiting once Ctrl-C has
// arrived. Nobody is there to answer a message, so a key read returns at
// once (Enter, or Esc after Ctrl-C).
KeySource& headlessKeySource();

// Opens file with openFaxFile and sends it: 0 when the picture went out,
// 1 with a message on standard error otherwise.
int runSendMode(TorvaSession& session, const std::string& file);
// Sends the test signal: 0 when it ran its 60 seconds, 1 when cut short.
int runTestSignalMode(TorvaSession& session);
