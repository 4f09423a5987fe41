// PpdevPort: the D/A modem on a real parallel port (Linux ppdev). Every
// byte written to the simulated printer port's data register also goes to
// the data lines of the claimed port.
#pragma once

#include <cstdint>
#include <string>

#include "simulated_pc.h"

class PpdevPort final : public PortDevice {
public:
    PpdevPort() = default;
    ~PpdevPort() override;
    PpdevPort(const PpdevPort&) = delete;
    PpdevPort& operator=(const PpdevPort&) = delete;

    // Opens and claims the port (/dev/parport0, say). Returns 0, or -1 with a message in `error`.
    int open(const std::string& device, std::string& error);
    void write(uint16_t base, uint8_t value) override;
    // The first failed write, if any.
    std::string error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};
