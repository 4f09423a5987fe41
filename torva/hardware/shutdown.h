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
// True once SIGINT or SIGTERM has arrived (they count as a key during a
// headless transmission); both are only recorded, not fatal, while a
// transmission has asked for that with catchInterrupt(true). SIGPIPE is
// ignored: a write to a reader that has gone fails and is reported.
bool interruptRequested();
void catchInterrupt(bool catching);
