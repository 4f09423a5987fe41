// LineRing: the eight line buffers the foreground fills with decoded lines
// while the picture handler plays earlier ones, and the record buffer the
// foreground decodes from.
//
// Hand-off: the foreground fills slot writeIndex and then advances
// writeIndex; it never fills the slot the handler is playing (readIndex).
// The handler plays slot readIndex Sample by Sample and moves on at the end
// of every line whatever the foreground has done: a late foreground only
// makes the picture content slip, never the line rate. The indices are
// single 16-bit words; there is no lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class LineRing {
public:
    static constexpr uint16_t kSlots = 8;

    // Obtains the eight slots and the record buffer, pixelsPerLine bytes
    // each, in one piece; false when the memory cannot be had.
    bool allocate(uint16_t pixelsPerLine);
    void release();
    // All indices to 0; only while no handler runs.
    void reset();

    uint16_t pixelsPerLine() const { return pixelsPerLine_; }
    std::span<uint8_t> slot(uint16_t index) {
        return {storage_.data() + size_t{index} * pixelsPerLine_, pixelsPerLine_};
    }
    std::span<uint8_t> recordBuffer() { return slot(kSlots); }
    // The first byte of slot 0; the slots follow one another.
    uint8_t* slotBase() { return storage_.data(); }

    // Written by the foreground only; the handler never reads it for
    // playing, only to see the lines handed over before it enters them.
    std::atomic<uint16_t> writeIndex{0};
    // Written by the handler (and reset by the foreground while none runs).
    std::atomic<uint16_t> readIndex{0};
    std::atomic<uint16_t> sampleIndex{0};

private:
    std::vector<uint8_t> storage_;
    uint16_t pixelsPerLine_ = 0;
};

// The slot after index, 7 becoming 0.
inline uint16_t nextSlot(uint16_t index) { return static_cast<uint16_t>((index + 1) % LineRing::kSlots); }
