// The per-tick work of the four handlers. The speaker and modem versions
// differ only in how a Sample leaves the machine, so each pair shares one
// body, specialised at compile time.
#include "sample_handlers.h"

namespace {

// A slot byte above 63 cannot come from the decoder or the phasing, but
// the Sample is masked to 6 bits so that no table is ever read outside.
constexpr uint8_t kSampleMask = 63;

template <bool modem>
inline void sendSample(SignalState& state, uint8_t sample) {
    if constexpr (modem)
        state.hardware->printerPort(state.modemPort, sample);
    else
        state.hardware->loadTimer2((*state.tones)[sample]);
}

template <bool modem>
inline void pictureTick(SignalState& state) {
    LineRing& ring = *state.ring;
    const uint16_t read = ring.readIndex.load(std::memory_order_relaxed);
    uint16_t sampleIndex = ring.sampleIndex.load(std::memory_order_relaxed);
    // The slot may be the one the foreground is filling when decoding has
    // fallen behind; single-byte atomic reads keep that well defined.
    uint8_t& cell = state.slots[size_t{read} * state.pixelsPerLine + sampleIndex];
    const uint8_t sample = std::atomic_ref<uint8_t>(cell).load(std::memory_order_relaxed);
    sendSample<modem>(state, sample & kSampleMask);

    if (++sampleIndex == state.pixelsPerLine) {
        sampleIndex = 0;
        // Not a decision: the acquire makes the lines handed over so far
        // visible before the next slot is entered.
        (void)ring.writeIndex.load(std::memory_order_acquire);
        ring.readIndex.store(static_cast<uint16_t>((read + 1) & (LineRing::kSlots - 1)),
                             std::memory_order_release);
    }
    ring.sampleIndex.store(sampleIndex, std::memory_order_relaxed);

    // The average period is sampleReload + fractionStep / 32768 counts; a
    // count of 65536 wraps to 0, which the timer takes as 65536.
    uint16_t count = state.sampleReload;
    const uint16_t sum = static_cast<uint16_t>(
        state.fractionAccumulator.load(std::memory_order_relaxed) + state.fractionStep);
    if (sum & 0x8000) ++count;
    state.fractionAccumulator.store(sum & 0x7FFF, std::memory_order_relaxed);
    state.hardware->loadTimer0(count);
    state.hardware->endOfInterrupt();
}

template <bool modem>
inline void twoToneTick(SignalState& state) {
    const bool black = state.toneToggle.load(std::memory_order_relaxed) == 0;
    sendSample<modem>(state, black ? 0 : 63);
    state.toneToggle.store(black ? 1 : 0, std::memory_order_relaxed);
    state.tickCount.store(
        static_cast<int16_t>(state.tickCount.load(std::memory_order_relaxed) + 1),
        std::memory_order_release);
    state.hardware->endOfInterrupt();
}

}  // namespace

void speakerPictureHandler(void* context) { pictureTick<false>(*static_cast<SignalState*>(context)); }
void modemPictureHandler(void* context) { pictureTick<true>(*static_cast<SignalState*>(context)); }
void speakerTwoToneHandler(void* context) { twoToneTick<false>(*static_cast<SignalState*>(context)); }
void modemTwoToneHandler(void* context) { twoToneTick<true>(*static_cast<SignalState*>(context)); }
