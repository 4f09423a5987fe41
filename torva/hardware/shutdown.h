// The one cleanup path of torva. Whatever way the program ends (return from
// main, exit, SIGINT, SIGTERM, SIGHUP, an exception that escapes), the
// registered actions run once, newest first: the transmitter key is released
// (DTR and RTS off), the WAV header is completed, the terminal is restored.
// Actions must be safe to run from a signal handler (no allocation, no locks).
#pragma once

using CleanupAction = void (*)();

// Installs the signal handlers and the terminate handler; call once at start.
void installShutdownHandlers();
// Registers an action; at most a small fixed number may be registered.
void addCleanup(CleanupAction action);
// Runs every registered action that has not yet run.
void runCleanups();
// How a headless transmission takes the signals that ask it to stop
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT: a Ctrl-C, a kill, the terminal closed,
// Ctrl-\). Outside a transmission they are fatal, after the cleanup.
enum class Interrupts {
    fatal,
    stopAtOnce,   // each one counts as a key: interruptRequested()
    finishFirst,  // the first SIGINT asks the picture to end cleanly
                  // (finishRequested()); a second one, or any other, stops at once
};
void catchInterrupts(Interrupts how);
// True once a signal asked to stop at once.
bool interruptRequested();
// True once the first SIGINT under Interrupts::finishFirst has arrived.
bool finishRequested();
// SIGPIPE is ignored: a write to a reader that has gone fails and is reported.
