// The D/A modem's data lines on a real parallel port through Linux ppdev.
#include "ppdev_port.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// The port is held through one descriptor: open() stores it in fd_ only once the claim has
// succeeded, write() sends each byte through it, and the destructor releases the claim before
// closing it. Until open() succeeds, write() silently drops its bytes.
PpdevPort::~PpdevPort() {
    if (fd_ < 0) return;
    ioctl(fd_, PPRELEASE);
    ::close(fd_);
}

int PpdevPort::open(const std::string& device, std::string& error) {
    int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = "modem port: cannot open " + device + ": " + std::strerror(errno) +
                " (a parallel port is /dev/parport0, say; without --modem the D/A level is only heard in the audio)";
        return -1;
    }
    if (ioctl(fd, PPCLAIM) != 0) {
        error = "modem port: cannot claim " + device + " as a parallel port: " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    fd_ = fd;
    return 0;
}

void PpdevPort::write(uint16_t, uint8_t value) {
    if (fd_ < 0 || !error_.empty()) return;
    unsigned char data = value;
    if (ioctl(fd_, PPWDATA, &data) != 0) error_ = std::string("modem port: cannot write the data register: ") + std::strerror(errno);
}
