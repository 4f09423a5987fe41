// PttSerial: the transmitter key on a real serial device. Writes to the
// simulated modem control register become the DTR and RTS lines of the
// device through the standard Linux ioctls (TIOCMBIS / TIOCMBIC).
//
// The serial base names the device: 0x3F8, 0x2F8, 0x3E8 and 0x2E8 stand for
// /dev/ttyS0 to /dev/ttyS3; a device given with --ptt is used for every base
// instead. The device is opened on first use (or by open()); Linux raises
// DTR and RTS when a serial device is opened, so both are cleared at once.
// A device that cannot be opened or keyed on a write is told once, through
// the platform's reporter (reportPlatformFailure); open() hands its failure
// to the caller instead.
// The key is released by the cleanup path on every way out of the program.
#pragma once

#include <cstdint>
#include <string>

#include "platform_status.h"
#include "simulated_pc.h"

class PttSerial final : public PortDevice {
public:
    // device: the --ptt device, or empty for the port table.
    explicit PttSerial(std::string device = {});
    ~PttSerial() override;  // releases the key and closes the device
    PttSerial(const PttSerial&) = delete;
    PttSerial& operator=(const PttSerial&) = delete;

    // The device that stands for the serial port at base ("" if none).
    std::string deviceFor(uint16_t base) const;
    // Opens the device of base now (so that a failure shows before the
    // screen starts); a failure is returned, not reported.
    PlatformStatus open(uint16_t base);
    // The modem control register at base + 4: bit 0 DTR, bit 1 RTS.
    void write(uint16_t base, uint8_t value) override;
    // True while DTR or RTS is set by us.
    bool keyed() const { return keyed_; }

private:
    void close();
    void tellOnce(const PlatformStatus& failure);

    std::string override_;
    std::string path_;  // of the open device
    int fd_ = -1;
    bool keyed_ = false;
    std::string reported_;  // the text of the last failure told (each is told once)
};
