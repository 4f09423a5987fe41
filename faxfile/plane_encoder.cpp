// The version 3.3 plane encoder.
//
// The row is cut into groups from the left. A group whose first six pixels
// share their bit becomes a run that takes in every following pixel of that
// bit; any other group is six pixels sent as one literal byte. So a run
// never starts inside six pixels of a change.
//
// The planes' bits are first gathered into 64-bit words, all planes of a
// row in one pass, so that a group is one shift and a run end one count of
// trailing zeros instead of a walk over the pixels.
#include "plane_encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "plane_bits.h"

namespace {

static_assert(std::endian::native == std::endian::little);

// A fax line has at most 65535 pixels; one spare word lets a group read
// past the last pixel without a test.
constexpr size_t kMaxWidth = 65535;
constexpr size_t kMaxPlanes = 8;
constexpr size_t kWords = planeWordCount(kMaxWidth);

// The longest run one long-run byte can carry while staying below the
// literal codes 0x60..0x7F: 31 x 64 pixels.
constexpr size_t kLongRunUnits = 31;

// The literal byte of six pixels whose bits stand at bits 0 (leftmost) to 5.
constexpr std::array<uint8_t, 64> makeLiteralCodes() {
    std::array<uint8_t, 64> codes{};
    for (unsigned bits = 0; bits < 64; ++bits) {
        unsigned code = 0x60 | (bits & 1) << 7;
        for (unsigned pixel = 1; pixel < 6; ++pixel) code |= ((bits >> pixel) & 1) << (5 - pixel);
        codes[bits] = static_cast<uint8_t>(code);
    }
    return codes;
}
constexpr std::array<uint8_t, 64> kLiteralCodes = makeLiteralCodes();

// The six bits of the pixels from x on.
inline unsigned groupAt(const uint64_t* words, size_t x) {
    const size_t shift = x % 64;
    uint64_t bits = words[x / 64] >> shift;
    if (shift > 58) bits |= words[x / 64 + 1] << (64 - shift);
    return static_cast<unsigned>(bits & 0x3F);
}

// The first pixel at or after x whose bit differs from bit, or width.
size_t runEnd(const uint64_t* words, size_t x, size_t width, bool bit) {
    const uint64_t flip = bit ? ~uint64_t{0} : 0;
    size_t word = x / 64;
    uint64_t differs = (words[word] ^ flip) >> (x % 64);
    if (differs != 0) return std::min(width, x + static_cast<size_t>(std::countr_zero(differs)));
    for (++word; word * 64 < width; ++word) {
        differs = words[word] ^ flip;
        if (differs != 0) return std::min(width, word * 64 + static_cast<size_t>(std::countr_zero(differs)));
    }
    return width;
}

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

// Encodes the plane whose bits words hold.
size_t encodeGathered(const uint64_t* words, size_t width, uint8_t* out) {
    uint8_t* code = out;
    size_t x = 0;
    while (x + 6 <= width) {
        const unsigned group = groupAt(words, x);
        if (group == 0 || group == 0x3F) {
            const bool bit = group != 0;
            const size_t end = runEnd(words, x + 6, width, bit);
            code = emitRun(code, end - x, bit);
            x = end;
        } else {
            *code++ = kLiteralCodes[group];
            x += 6;
        }
    }
    // Fewer than six pixels left: one literal, the missing pixels 0 bits
    // (the bits behind the row already are).
    if (x < width) *code++ = kLiteralCodes[groupAt(words, x)];
    return static_cast<size_t>(code - out);
}

// Room for the words of every plane of the widest row.
using PlaneWords = std::array<uint64_t, kWords * kMaxPlanes>;
}  // namespace

size_t encodePlane(std::span<const uint8_t> row, int plane, std::span<uint8_t> out) {
    const size_t width = row.size();
    if (out.size() < maxEncodedPlaneSize(width) || width > kMaxWidth || plane < 0 || plane > 7) return 0;
    PlaneWords words;
    gatherPlaneBits(row.data(), width, plane + 1, words.data());
    return encodeGathered(words.data() + static_cast<size_t>(plane) * planeWordCount(width), width, out.data());
}

bool encodePlanes(std::span<const uint8_t> row, int planeCount, std::span<const std::span<uint8_t>> out,
                  std::span<size_t> lengths) {
    const size_t width = row.size();
    if (width > kMaxWidth || planeCount < 1 || planeCount > static_cast<int>(kMaxPlanes) ||
        out.size() < static_cast<size_t>(planeCount) || lengths.size() < static_cast<size_t>(planeCount))
        return false;
    for (int plane = 0; plane < planeCount; ++plane)
        if (out[plane].size() < maxEncodedPlaneSize(width)) return false;
    PlaneWords words;
    gatherPlaneBits(row.data(), width, planeCount, words.data());
    const size_t stride = planeWordCount(width);
    for (int plane = 0; plane < planeCount; ++plane)
        lengths[plane] = encodeGathered(words.data() + plane * stride, width, out[plane].data());
    return true;
}
