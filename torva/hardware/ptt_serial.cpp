// The transmitter key: DTR and RTS of a real serial device.
#include "ptt_serial.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "shutdown.h"

namespace {

constexpr int kKeyLines = TIOCM_DTR | TIOCM_RTS;

struct PortName {
    uint16_t base;
    const char* device;
};
constexpr std::array<PortName, 4> kPortTable{{
    {0x3F8, "/dev/ttyS0"},
    {0x2F8, "/dev/ttyS1"},
    {0x3E8, "/dev/ttyS2"},
    {0x2E8, "/dev/ttyS3"},
}};

// The device whose lines the cleanup path drops; a plain atomic, as the
// cleanup may run in a signal handler.
std::atomic<int> keyFd{-1};

void releaseKey() {
    int fd = keyFd.load();
    if (fd >= 0) {
        int lines = kKeyLines;
        ioctl(fd, TIOCMBIC, &lines);
    }
}

std::string hex(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

}  // namespace

PttSerial::PttSerial(std::string device) : override_(std::move(device)) {
    static std::once_flag registered;
    std::call_once(registered, [] { addCleanup(releaseKey); });
}

PttSerial::~PttSerial() { close(); }

std::string PttSerial::deviceFor(uint16_t base) const {
    if (!override_.empty()) return override_;
    for (const auto& port : kPortTable)
        if (port.base == base) return port.device;
    return {};
}

void PttSerial::tellOnce(const PlatformStatus& failure) {
    if (failure.text == reported_) return;
    reported_ = failure.text;
    reportPlatformFailure(failure);
}

void PttSerial::close() {
    if (fd_ < 0) return;
    int lines = kKeyLines;
    ioctl(fd_, TIOCMBIC, &lines);
    keyed_ = false;
    if (keyFd.load() == fd_) keyFd = -1;
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

PlatformStatus PttSerial::open(uint16_t base) {
    const std::string path = deviceFor(base);
    if (path.empty()) {
        return platformFailure(ENODEV, "transmitter key: no serial device stands for port " + hex(base) +
                                           " (0x3F8, 0x2F8, 0x3E8, 0x2E8 are /dev/ttyS0 to /dev/ttyS3); "
                                           "name one with --ptt DEVICE");
    }
    if (fd_ >= 0 && path == path_) return {};
    close();
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return platformFailure(error, "transmitter key: cannot open " + path + ": " + std::strerror(error) +
                                          "; name the serial device with --ptt DEVICE");
    }
    // Opening a serial device raises DTR and RTS; the transmitter must stay unkeyed.
    int lines = kKeyLines;
    if (ioctl(fd, TIOCMBIC, &lines) != 0) {
        const int error = errno;
        ::close(fd);
        return platformFailure(error, "transmitter key: " + path + " has no modem control lines: " +
                                          std::strerror(error));
    }
    fd_ = fd;
    path_ = path;
    keyFd = fd;
    return {};
}

void PttSerial::write(uint16_t base, uint8_t value) {
    if (const PlatformStatus opened = open(base); !opened.ok()) {
        tellOnce(opened);
        return;
    }
    int on = ((value & 1) ? TIOCM_DTR : 0) | ((value & 2) ? TIOCM_RTS : 0);
    int off = kKeyLines & ~on;
    bool ok = true;
    if (on != 0 && ioctl(fd_, TIOCMBIS, &on) != 0) ok = false;
    if (off != 0 && ioctl(fd_, TIOCMBIC, &off) != 0) ok = false;
    if (!ok) {
        const int error = errno;
        tellOnce(platformFailure(error, "transmitter key: cannot set DTR/RTS on " + path_ + ": " + std::strerror(error)));
        return;
    }
    keyed_ = on != 0;
}
