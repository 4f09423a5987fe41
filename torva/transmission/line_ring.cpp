// Reserving and resetting the line ring. The buffers are obtained once per
// transmission and never during it.
#include "line_ring.h"

#include <new>

bool LineRing::allocate(uint16_t pixelsPerLine) {
    try {
        storage_.assign(size_t{kSlots + 1} * pixelsPerLine, 0);
    } catch (const std::bad_alloc&) {
        release();
        return false;
    }
    pixelsPerLine_ = pixelsPerLine;
    return true;
}

void LineRing::release() {
    storage_ = {};
    pixelsPerLine_ = 0;
}

void LineRing::reset() {
    writeIndex.store(0);
    readIndex.store(0);
    sampleIndex.store(0);
}
