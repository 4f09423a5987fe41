// The one cleanup path: every way out of torva runs the registered actions
// once, newest first. The actions and this file use only what a signal
// handler may use: atomics, and async-signal-safe system calls.
#include "shutdown.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <exception>

namespace {

constexpr size_t kMaxCleanups = 16;

std::array<std::atomic<CleanupAction>, kMaxCleanups> actions{};
std::atomic<size_t> actionCount{0};
std::atomic<Interrupts> catching{Interrupts::fatal};
static_assert(std::atomic<Interrupts>::is_always_lock_free, "read in a signal handler");
std::atomic<bool> interrupted{false};
std::atomic<bool> finishing{false};
// Cleanup sections running now, on any thread.
std::atomic<int> sectionsRunning{0};

// Signals after which the program must not go on: the cleanup runs, then the
// signal ends the program as it would have without us (exit status and core
// dump as usual). SIGPIPE and SIGXFSZ are not among them: they are
// ignored, so that a player reading the WAV stream going away, or a WAV
// reaching the file size limit, makes the write fail, and the transmission
// ends as a key would end it, with the transmitter released and an exit
// status that says so.
constexpr std::array kFatalSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT,
                                  SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

bool asksToStop(int signal) {
    return signal == SIGINT || signal == SIGTERM || signal == SIGHUP || signal == SIGQUIT;
}

void onSignal(int signal) {
    const Interrupts how = catching.load();
    if (how != Interrupts::fatal && asksToStop(signal)) {
        if (signal == SIGINT && how == Interrupts::finishFirst && !finishing.exchange(true)) return;
        interrupted.store(true);
        return;
    }
    runCleanups();
    // Die of the same signal, at once.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
}

void onTerminate() {
    runCleanups();
    std::abort();
}

void runAtExit() { runCleanups(); }

}  // namespace

void installShutdownHandlers() {
    static std::atomic<bool> installed{false};
    if (installed.exchange(true)) return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // The cleanup must not be interrupted by a second signal half way.
    for (int signal : kFatalSignals) sigaddset(&action.sa_mask, signal);
    for (int signal : kFatalSignals) sigaction(signal, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    sigaction(SIGXFSZ, &ignore, nullptr);
    std::set_terminate(onTerminate);
    std::atexit(runAtExit);
}

void addCleanup(CleanupAction action) {
    size_t slot = actionCount.load();
    if (slot >= kMaxCleanups) {
        static const char message[] = "torva: too many cleanup actions\n";
        ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
        (void)ignored;
        std::abort();
    }
    actions[slot].store(action);
    actionCount.store(slot + 1);
}

CleanupSection::CleanupSection() {
    sigset_t fatal;
    sigemptyset(&fatal);
    for (int signal : kFatalSignals) sigaddset(&fatal, signal);
    pthread_sigmask(SIG_BLOCK, &fatal, &previous_);
    sectionsRunning.fetch_add(1);
}

CleanupSection::~CleanupSection() {
    sectionsRunning.fetch_sub(1);
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void runCleanups() {
    // Each slot is emptied as its action is taken, so an action runs only once
    // even when a signal arrives while the cleanup is already running.
    for (size_t i = actionCount.load(); i-- > 0;) {
        CleanupSection section;
        CleanupAction action = actions[i].exchange(nullptr);
        if (action) action();
    }
    // An action that another thread is running (a signal handled there, a
    // WAV being completed) is let finish before the program may end; a
    // section never runs on this thread now, as it holds the signals back.
    // A second's wait bounds it should that action hang.
    const timespec pause{0, 1000000};
    for (int waited = 0; sectionsRunning.load() > 0 && waited < 1000; ++waited) nanosleep(&pause, nullptr);
}

bool interruptRequested() { return interrupted.load(); }

bool finishRequested() { return finishing.load(); }

void catchInterrupts(Interrupts how) { catching.store(how); }
