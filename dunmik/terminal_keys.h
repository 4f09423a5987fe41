// The key-waiting test of the converter on a Linux terminal.
//
// Only a key pressed on the terminal counts: when the descriptor is not a
// terminal, or the program does not own the terminal's foreground (it runs
// in the background), there is never a key waiting. While a
// TerminalKeyTest lives, the terminal hands over every key at once instead
// of line by line and does not echo it; the key is left unread, so the
// shell finds it afterwards. The terminal's mode is restored when the
// object goes, and also when SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGXFSZ
// end the program (the handler restores and then lets the signal do what it
// would have done) or SIGTSTP stops it (restored while stopped, set again
// after).
#pragma once

#include <unistd.h>

class TerminalKeyTest {
public:
    explicit TerminalKeyTest(int descriptor = STDIN_FILENO);
    ~TerminalKeyTest();
    TerminalKeyTest(const TerminalKeyTest&) = delete;
    TerminalKeyTest& operator=(const TerminalKeyTest&) = delete;

    bool active() const { return active_; }
    bool keyWaiting() const;

private:
    int descriptor_;
    bool active_ = false;
};
