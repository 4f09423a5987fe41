// The platform's one reporter: who is told, and on which thread.
#include "platform_status.h"

#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct ReporterState {
    std::mutex mutex;
    PlatformReporter reporter;
    std::thread::id owner;
    std::vector<PlatformStatus> waiting;  // from other threads, for the reporter
};

ReporterState& state() {
    static ReporterState instance;
    return instance;
}

void toStandardError(const PlatformStatus& failure) { std::fprintf(stderr, "torva: %s\n", failure.text.c_str()); }

std::vector<PlatformStatus> takeWaiting() {
    std::lock_guard lock(state().mutex);
    return std::exchange(state().waiting, {});
}

}  // namespace

void tellWaitingPlatformFailures() {
    PlatformReporter reporter;
    {
        std::lock_guard lock(state().mutex);
        if (state().reporter && state().owner != std::this_thread::get_id()) return;
        reporter = state().reporter;
    }
    for (const PlatformStatus& failure : takeWaiting()) {
        if (reporter)
            reporter(failure);
        else
            toStandardError(failure);
    }
}

void setPlatformReporter(PlatformReporter reporter) {
    tellWaitingPlatformFailures();
    std::lock_guard lock(state().mutex);
    state().reporter = std::move(reporter);
    state().owner = std::this_thread::get_id();
}

void reportPlatformFailure(const PlatformStatus& failure) {
    PlatformReporter reporter;
    {
        std::lock_guard lock(state().mutex);
        if (!state().reporter) {
            toStandardError(failure);
            return;
        }
        if (state().owner != std::this_thread::get_id()) {
            state().waiting.push_back(failure);
            return;
        }
        reporter = state().reporter;
    }
    tellWaitingPlatformFailures();
    reporter(failure);
}
