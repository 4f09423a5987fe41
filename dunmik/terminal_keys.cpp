// Terminal mode for the key-waiting test, and the signal handlers that give
// the terminal back on every way out.
#include "terminal_keys.h"

#include <poll.h>
#include <termios.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "ending_signals.h"

namespace {

// Signal handlers can reach only plain global state.
int gDescriptor = -1;
termios gSavedMode{};
termios gKeyMode{};
volatile sig_atomic_t gActive = 0;

EndingHandlers gEndingHandlers;
struct sigaction gPreviousStop {};
bool gStopHandled = false;

bool inForeground(int descriptor) { return ::tcgetpgrp(descriptor) == ::getpgrp(); }

void onEndingSignal(int signal) {
    int savedErrno = errno;
    if (gActive) ::tcsetattr(gDescriptor, TCSANOW, &gSavedMode);
    // SA_RESETHAND has put the default action back; the signal stays blocked
    // until this handler returns and then ends the program as it would have.
    ::raise(signal);
    errno = savedErrno;
}

void onStop(int) {
    int savedErrno = errno;
    if (gActive) ::tcsetattr(gDescriptor, TCSANOW, &gSavedMode);
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    ::sigemptyset(&stop.sa_mask);
    struct sigaction ours {};
    ::sigaction(SIGTSTP, &stop, &ours);
    sigset_t unblock;
    ::sigemptyset(&unblock);
    ::sigaddset(&unblock, SIGTSTP);
    ::raise(SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);  // stops here until continued
    ::sigaction(SIGTSTP, &ours, nullptr);
    if (gActive && inForeground(gDescriptor)) ::tcsetattr(gDescriptor, TCSANOW, &gKeyMode);
    errno = savedErrno;
}

void installHandlers() {
    installEndingHandlers(gEndingHandlers, onEndingSignal, SA_RESETHAND);
    struct sigaction previous {};
    ::sigaction(SIGTSTP, nullptr, &previous);
    gStopHandled = previous.sa_handler != SIG_IGN;
    if (gStopHandled) {
        struct sigaction action {};
        action.sa_handler = onStop;
        ::sigemptyset(&action.sa_mask);
        ::sigaction(SIGTSTP, &action, &gPreviousStop);
    }
}

void removeHandlers() {
    removeEndingHandlers(gEndingHandlers);
    if (gStopHandled) ::sigaction(SIGTSTP, &gPreviousStop, nullptr);
}

}  // namespace

TerminalKeyTest::TerminalKeyTest(int descriptor) : descriptor_(descriptor) {
    // One terminal mode at a time; a background job must not touch the
    // terminal (changing its mode would stop the job).
    if (gActive || !::isatty(descriptor) || !inForeground(descriptor)) return;
    termios saved{};
    if (::tcgetattr(descriptor, &saved) != 0) return;
    termios keyMode = saved;
    keyMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keyMode.c_cc[VMIN] = 1;
    keyMode.c_cc[VTIME] = 0;
    gDescriptor = descriptor;
    gSavedMode = saved;
    gKeyMode = keyMode;
    gActive = 1;
    installHandlers();
    if (::tcsetattr(descriptor, TCSANOW, &keyMode) != 0) {
        removeHandlers();
        gActive = 0;
        return;
    }
    active_ = true;
}

TerminalKeyTest::~TerminalKeyTest() {
    if (!active_) return;
    ::tcsetattr(descriptor_, TCSANOW, &gSavedMode);
    gActive = 0;
    removeHandlers();
}

bool TerminalKeyTest::keyWaiting() const {
    if (!active_) return false;
    pollfd entry{descriptor_, POLLIN, 0};
    if (::poll(&entry, 1, 0) <= 0 || (entry.revents & POLLIN) == 0) return false;
    // Keys typed while the program runs in the background belong to the shell.
    return inForeground(descriptor_);
}
