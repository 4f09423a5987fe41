// PttSerial: the transmitter key on a real serial device. Writes to the
// simulated modem control register become the DTR and RTS lines of the
// device through the standard Linux ioctls (TIOCMBIS / TIOCMBIC).
//
// The serial base names the device: 0x3F8, 0x2F8, 0x3E8 and 0x2E8 stand for
// /dev/ttyS0 to /dev/ttyS3; a device given with --ptt is used for every base
// instead. The device is opened on first use (or by open()); Linux raises
// DTR and RTS when a serial device is opened, so both are cleared at once.
// A device that cannot be opened or keyed is reported once, at once: to the
// reporter if one is set (the screen's message box, say), else as a line on
// standard error; takeError() hands the same text to a caller that asks.
// The key is released by the cleanup path on every way out of the program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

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
    // screen starts). Returns 0, or -1 with the reason in error().
    int open(uint16_t base);
    // The modem control register at base + 4: bit 0 DTR, bit 1 RTS.
    void write(uint16_t base, uint8_t value) override;
    // The last failure, once: empty after it has been taken.
    std::string takeError();
    using Reporter = std::function<void(const std::string& message)>;
    // Where failures are told from now on (empty: standard error).
    void setReporter(Reporter reporter) { reporter_ = std::move(reporter); }
    // True while DTR or RTS is set by us.
    bool keyed() const { return keyed_; }

private:
    void close();
    void fail(std::string message);

    std::string override_;
    std::string path_;  // of the open device
    int fd_ = -1;
    bool keyed_ = false;
    std::string reported_;  // the last failure reported (reported once)
    std::string error_;     // not yet taken
    Reporter reporter_;
};
