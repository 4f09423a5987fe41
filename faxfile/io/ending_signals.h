// The signals that end a converter (SIGINT, SIGTERM, SIGHUP, SIGQUIT, and
// SIGXFSZ, which a write past the file size limit raises), and
// putting a handler of one's own in front of whatever handles them, so that
// the programs' cleanups (the terminal mode, temporary files) each run and
// then let the signal do what it would have done.
#pragma once

#include <array>
#include <csignal>

constexpr std::array kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ};

struct EndingHandlers {
    std::array<struct sigaction, kEndingSignals.size()> previous{};
    std::array<bool, kEndingSignals.size()> handled{};
};

// Installs handler for every ending signal the program was not started to
// ignore (those stay ignored), with flags, remembering what was there.
inline void installEndingHandlers(EndingHandlers& saved, void (*handler)(int), int flags) {
    for (size_t i = 0; i < kEndingSignals.size(); ++i) {
        struct sigaction previous {};
        ::sigaction(kEndingSignals[i], nullptr, &previous);
        saved.handled[i] = previous.sa_handler != SIG_IGN;
        if (!saved.handled[i]) continue;
        struct sigaction action {};
        action.sa_handler = handler;
        action.sa_flags = flags;
        ::sigemptyset(&action.sa_mask);
        for (int other : kEndingSignals) ::sigaddset(&action.sa_mask, other);
        ::sigaction(kEndingSignals[i], &action, &saved.previous[i]);
    }
}

// Puts back what installEndingHandlers found.
inline void removeEndingHandlers(const EndingHandlers& saved) {
    for (size_t i = 0; i < kEndingSignals.size(); ++i)
        if (saved.handled[i]) ::sigaction(kEndingSignals[i], &saved.previous[i], nullptr);
}
