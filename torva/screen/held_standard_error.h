// The log of torva's screen: while the screen is up, what is written to
// standard error (torva's own remarks for the log, the sound libraries'
// diagnostics) would land in the middle of the screen and stay there. So
// standard error, when it is the terminal, is held in an unlinked
// temporary file while the screen is up and written out to the terminal
// once the screen has been put away. Standard error that the operator has
// redirected (to a file, a pipe) is left as it is: it does not reach the
// screen.
#pragma once

// Holds standard error (file descriptor 2) if it is a terminal; false when
// it is left as it is (not a terminal, or no temporary file to be had).
bool holdStandardError();
// Gives standard error back and writes out what was held. Safe in a signal
// handler (dup2, pread, write and close only), so that the cleanup path can
// run it on every way out; does nothing when nothing is held.
void releaseStandardError();
