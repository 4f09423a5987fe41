// torva --send FILE and torva --test-signal: one transmission without the
// screen, exactly the sequence of the S or T command, with the settings of
// TORVA.CFG and the transmit parameters of the command line for this run,
// and a report on standard error.
//
// Everything that can refuse the run is checked before the audio output is
// created: the settings, the picture (opened and read), an audio path that
// is the picture itself, a tone the sample rate cannot carry, a line rate
// the picture width cannot make. SIGTERM, SIGHUP and SIGQUIT end the
// transmission the way a key does in the interactive program (the rest of
// the sequence runs without waits and the transmitter is released), and so
// do an audio output that cannot be written and Ctrl-C during the test
// signal. The first Ctrl-C of --send ends the picture cleanly instead: the
// black carrier, the APT stop tone and the black after it go out in full,
// so that a far receiver closes the chart; a second one stops at once.
#pragma once

#include <string>

#include "key_source.h"
#include "parameter_overrides.h"
#include "platform_options.h"
#include "torva_session.h"

// What a headless run sends, from the command line.
struct HeadlessRun {
    std::string sendFile;     // --send FILE: send this picture file
    bool testSignal = false;  // --test-signal: send the test signal
    ParameterOverrides overrides;
    bool settingsNamed = false;  // --settings FILE: the file must be there
    bool wanted() const { return !sendFile.empty() || testSignal; }
};

// The keyboard of a headless run: a key is waiting once a signal asked to
// stop at once (interruptRequested). Nobody is there to answer a message, so a key read returns
// at once (Enter, or Esc after an interrupt).
KeySource& headlessKeySource();

// Runs --send or --test-signal as `run` says, on the platform `options`
// describe, with the settings of settingsFile (TORVA.CFG). The exit status:
// 0 when the whole transmission went out, 1 when it failed, was refused or
// was cut short, 2 for transmit parameters out of range or a settings file
// named with --settings that is missing or no regular file.
int runHeadless(const PlatformOptions& options, const HeadlessRun& run, const std::string& settingsFile);

// The steps of runHeadless, for tests that bring their own machine:
// openPicture reads the picture's header (0, or -1 with the reason on
// standard error); the runners send the session's chosen picture or the
// test signal on pc, complete or abandon the audio (which may be null) and
// return the exit status.
int openPicture(const std::string& file, FaxFile& pictureFile, FaxFileInfo& info);
int runSendMode(TorvaSession& session, SimulatedPc& pc, AudioSink* audio);
int runTestSignalMode(TorvaSession& session, SimulatedPc& pc, AudioSink* audio);
