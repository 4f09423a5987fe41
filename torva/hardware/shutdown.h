// The one cleanup path of torva. Whatever way the program ends (return from
// main, exit, SIGINT, SIGTERM, SIGHUP, an exception that escapes), the
// registered actions run once, newest first: the transmitter key is released
// (DTR and RTS off), the WAV header is completed, the terminal is restored.
// Actions must be safe to run from a signal handler (no allocation, no locks).
#pragma once

#include <signal.h>

using CleanupAction = void (*)();

// Installs the signal handlers and the terminate handler; call once at start.
void installShutdownHandlers();
// Registers an action; at most a small fixed number may be registered.
void addCleanup(CleanupAction action);
// Runs every registered action that has not yet run, then waits for those
// that other threads are running, so that the program never ends half way
// through one (a signal handled on two threads at once).
void runCleanups();
// Work that an action would otherwise do, done on the normal way out (a
// WAV being completed and named): while a section lives, the fatal signals
// wait on this thread, and a cleanup on another thread waits for it, so a
// signal that comes meanwhile cannot end the program half way through.
class CleanupSection {
public:
    CleanupSection();
    ~CleanupSection();
    CleanupSection(const CleanupSection&) = delete;
    CleanupSection& operator=(const CleanupSection&) = delete;

private:
    sigset_t previous_;
};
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
