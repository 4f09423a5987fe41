// The four timer interrupt handlers of a transmission and the state they
// share with the foreground.
//
// The picture handlers send one Sample of the line ring per tick, the
// two-tone handlers black and white alternately. Each tick does a fixed,
// small amount of work: a table lookup or a port write, index steps, one
// addition with a carry test for the fraction; no division, no floating
// point, no allocation, no lock. The foreground writes every value below
// before it installs a handler and does not change it while one runs,
// except the counters and indices, which are atomic 16-bit words.
#pragma once

#include <atomic>
#include <cstdint>

#include "line_ring.h"
#include "pc_hardware.h"
#include "tone_clock.h"

struct SignalState {
    PcHardware* hardware = nullptr;
    const ToneTable* tones = nullptr;
    uint16_t modemPort = 0;  // printer port base of the modem path

    // Picture clock.
    LineRing* ring = nullptr;
    uint8_t* slots = nullptr;  // slot 0 of the ring; the slots follow one another
    uint16_t pixelsPerLine = 0;
    uint16_t sampleReload = 0;
    uint16_t fractionStep = 0;
    std::atomic<uint16_t> fractionAccumulator{0};

    // Two-tone clock.
    std::atomic<int16_t> tickCount{0};
    std::atomic<uint16_t> toneToggle{0};  // 0: the next tick sends black
};

// Each takes the SignalState as its context.
void speakerPictureHandler(void* context);
void modemPictureHandler(void* context);
void speakerTwoToneHandler(void* context);
void modemTwoToneHandler(void* context);
