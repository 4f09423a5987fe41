// TransmitterKey: the transmitter's PTT as a resource with one owner. The
// modem control register of the serial port at pttPort gets 3 (DTR and
// RTS on) to key the transmitter and 0 to release it; with pttPort 0 no
// port is touched. A key still keyed when its owner goes away is released,
// whatever way the transmission was left.
#pragma once

#include <cstdint>

#include "pc_hardware.h"

class TransmitterKey {
public:
    TransmitterKey(PcHardware& hardware, uint16_t pttPort) : hardware_(hardware), pttPort_(pttPort) {}
    ~TransmitterKey() { release(); }
    TransmitterKey(const TransmitterKey&) = delete;
    TransmitterKey& operator=(const TransmitterKey&) = delete;

    void key() {
        if (pttPort_ != 0) hardware_.serialModemControl(pttPort_, kDtrRts);
        keyed_ = true;
    }
    void release() {
        if (!keyed_) return;
        if (pttPort_ != 0) hardware_.serialModemControl(pttPort_, 0);
        keyed_ = false;
    }

private:
    static constexpr uint8_t kDtrRts = 3;
    PcHardware& hardware_;
    uint16_t pttPort_;
    bool keyed_ = false;
};
