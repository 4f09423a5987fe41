// writeAll: puts a whole buffer into a file descriptor, going on after
// partial writes and interruptions. Every writer of the three programs
// reports a shortfall through it instead of losing bytes silently. It uses
// only write(), so the cleanup path may call it from a signal handler.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <span>

inline bool writeAll(int descriptor, std::span<const uint8_t> data) {
    while (!data.empty()) {
        const ssize_t written = ::write(descriptor, data.data(), data.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data = data.subspan(static_cast<size_t>(written));
    }
    return true;
}
