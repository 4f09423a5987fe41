// PpdevPort: the D/A modem on a real parallel port (Linux ppdev). Every
// byte written to the simulated printer port's data register also goes to
// the data lines of the claimed port. A write that fails is told once
// through the platform's reporter; the port takes no more bytes after it.
#pragma once

#include <cstdint>
#include <string>

#include "platform_status.h"
#include "simulated_pc.h"

class PpdevPort final : public PortDevice {
public:
    PpdevPort() = default;
    ~PpdevPort() override;
    PpdevPort(const PpdevPort&) = delete;
    PpdevPort& operator=(const PpdevPort&) = delete;

    // Opens and claims the port (/dev/parport0, say).
    PlatformStatus open(const std::string& device);
    void write(uint16_t base, uint8_t value) override;

private:
    int fd_ = -1;
    bool failed_ = false;
};
