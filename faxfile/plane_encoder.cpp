// The version 3.3 plane encoder.
//
// The row is cut into groups from the left. A group whose first six pixels
// share their bit becomes a run that takes in every following pixel of that
// bit; any other group is six pixels sent as one literal byte. So a run
// never starts inside six pixels of a change.
#include "plane_encoder.h"

#include <algorithm>

namespace {

// The longest run one long-run byte can carry while staying below the
// literal codes 0x60..0x7F: 31 x 64 pixels.
constexpr size_t kLongRunUnits = 31;

// Emits a run of length pixels of the given bit.
uint8_t* emitRun(uint8_t* out, size_t length, bool bit) {
    const uint8_t high = bit ? 0x80 : 0x00;
    while (length > 63) {
        size_t units = std::min(length / 64, kLongRunUnits);
        *out++ = static_cast<uint8_t>(high | 0x40 | units);
        length -= units * 64;
    }
    if (length != 0) *out++ = static_cast<uint8_t>(high | length);
    return out;
}

}  // namespace

size_t encodePlane(std::span<const uint8_t> row, int plane, std::span<uint8_t> out) {
    const size_t width = row.size();
    if (out.size() < maxEncodedPlaneSize(width) || plane < 0 || plane > 7) return 0;
    const uint8_t* levels = row.data();
    auto bitAt = [levels, plane](size_t x) { return (levels[x] >> plane) & 1u; };

    uint8_t* const start = out.data();
    uint8_t* code = start;
    size_t x = 0;
    while (x + 6 <= width) {
        const unsigned b0 = bitAt(x), b1 = bitAt(x + 1), b2 = bitAt(x + 2);
        const unsigned b3 = bitAt(x + 3), b4 = bitAt(x + 4), b5 = bitAt(x + 5);
        const unsigned ones = b0 + b1 + b2 + b3 + b4 + b5;
        if (ones == 0 || ones == 6) {
            size_t end = x + 6;
            while (end < width && bitAt(end) == b0) ++end;
            code = emitRun(code, end - x, b0 != 0);
            x = end;
        } else {
            *code++ = static_cast<uint8_t>(0x60 | b0 << 7 | b1 << 4 | b2 << 3 | b3 << 2 | b4 << 1 | b5);
            x += 6;
        }
    }
    if (x < width) {
        // Fewer than six pixels left: one literal, the missing pixels 0 bits.
        unsigned byte = 0x60 | bitAt(x) << 7;
        for (size_t k = 1; x + k < width; ++k) byte |= bitAt(x + k) << (5 - k);
        *code++ = static_cast<uint8_t>(byte);
    }
    return static_cast<size_t>(code - start);
}
