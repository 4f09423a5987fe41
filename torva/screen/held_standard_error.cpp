// Standard error held in an unlinked temporary file while the screen is up.
#include "held_standard_error.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "write_all.h"

namespace {

// Plain atomics: the release may run in a signal handler.
std::atomic<int> realStandardError{-1};
std::atomic<int> heldText{-1};

// An unlinked file in the temporary folder: nothing is left behind on any
// way out, a kill included.
int unlinkedTemporaryFile() {
    const char* folder = std::getenv("TMPDIR");
    const std::string directory = folder != nullptr && *folder != '\0' ? folder : "/tmp";
    int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string name = directory + "/torva-log-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

}  // namespace

bool holdStandardError() {
    if (realStandardError.load() >= 0) return true;
    if (::isatty(STDERR_FILENO) != 1) return false;
    const int held = unlinkedTemporaryFile();
    if (held < 0) return false;
    const int real = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    std::fflush(stderr);
    if (real < 0 || ::dup2(held, STDERR_FILENO) < 0) {
        if (real >= 0) ::close(real);
        ::close(held);
        return false;
    }
    heldText.store(held);
    realStandardError.store(real);
    return true;
}

void releaseStandardError() {
    const int real = realStandardError.exchange(-1);
    if (real < 0) return;
    const int held = heldText.exchange(-1);
    ::dup2(real, STDERR_FILENO);
    ::close(real);
    uint8_t block[4096];
    off_t at = 0;
    for (ssize_t n; (n = ::pread(held, block, sizeof block, at)) > 0; at += n)
        if (!writeAll(STDERR_FILENO, std::span<const uint8_t>(block, static_cast<size_t>(n)))) break;
    ::close(held);
}
