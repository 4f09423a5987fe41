// PlatformStatus: the one shape of a result in torva's platform layers (the
// hardware and the screen): success, or the errno of a failure with one line
// of text that says what failed and what to do. Failures that the system
// gave no errno for carry the closest one (ENODEV for a missing device,
// EINVAL for an argument that makes no sense).
//
// Where a failure is told is decided in one place: reportPlatformFailure
// hands it to the reporter the program has connected (a message box while
// the screen is up), or writes it to standard error when none is.
#pragma once

#include <functional>
#include <string>
#include <utility>

struct PlatformStatus {
    int error = 0;     // 0: success, else an errno value
    std::string text;  // empty on success

    bool ok() const { return error == 0; }
};

inline PlatformStatus platformFailure(int error, std::string text) { return {error, std::move(text)}; }

// Receives platform failures; runs on the thread that connected it.
using PlatformReporter = std::function<void(const PlatformStatus& failure)>;

// Connects the reporter (empty: standard error from now on), on the thread
// that is to show the failures. Failures still waiting for the old reporter
// are told to it first.
void setPlatformReporter(PlatformReporter reporter);
// Tells a failure. On the thread that connected the reporter it is told at
// once; from another thread (the machine thread, say) it waits until that
// thread calls tellWaitingPlatformFailures, as a box must not be drawn
// under the foreground's feet. Without a reporter it goes to standard error
// as "torva: TEXT" at once, from any thread.
void reportPlatformFailure(const PlatformStatus& failure);
// Tells the failures that wait for the reporter; the foreground calls it
// where it can show them (the command loop between commands).
void tellWaitingPlatformFailures();
