// The D/A modem's data lines on a real parallel port through Linux ppdev.
#include "ppdev_port.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

PpdevPort::~PpdevPort() {
    if (fd_ < 0) return;
    ioctl(fd_, PPRELEASE);
    ::close(fd_);
}

PlatformStatus PpdevPort::open(const std::string& device) {
    int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return platformFailure(error, "modem port: cannot open " + device + ": " + std::strerror(error) +
                                          " (a parallel port is /dev/parport0, say; without --modem the D/A "
                                          "level is only heard in the audio)");
    }
    if (ioctl(fd, PPCLAIM) != 0) {
        const int error = errno;
        ::close(fd);
        return platformFailure(error, "modem port: cannot claim " + device + " as a parallel port: " +
                                          std::strerror(error));
    }
    fd_ = fd;
    return {};
}

void PpdevPort::write(uint16_t, uint8_t value) {
    if (fd_ < 0 || failed_) return;
    unsigned char data = value;
    if (ioctl(fd_, PPWDATA, &data) != 0) {
        const int error = errno;
        failed_ = true;
        reportPlatformFailure(
            platformFailure(error, std::string("modem port: cannot write the data register: ") + std::strerror(error)));
    }
}
