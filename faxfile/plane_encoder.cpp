// The version 3.3 plane encoder.
//
// The row is cut into groups from the left. A group whose first six pixels
// share their bit becomes a run that takes in every following pixel of that
// bit; any other group is six pixels sent as one literal byte. So a run
// never starts inside six pixels of a change.
//
// The planes' bits are first gathered into 64-bit words. Photos' planes
// are mostly literals with runs among them, and a test per group of whether
// it is a run would guess wrong at every turn between runs and literals. So
// the pixels where six equal pixels begin and the pixels where the bit
// changes are marked in words of their own first, a few operations per 64
// pixels; the next run start of the current grouping and the end of that
// run are then one count of trailing zeros each, and all literals before
// the run are written eight at a time without a test per group.
//
// Eight literals come from four lookups in a table of literal pairs.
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

// Two literal bytes of the twelve pixels whose bits stand at bits 0 to 11,
// the first six pixels' byte in the low half.
constexpr std::array<uint16_t, 4096> makeLiteralPairs() {
    std::array<uint16_t, 4096> pairs{};
    for (unsigned bits = 0; bits < 4096; ++bits)
        pairs[bits] = static_cast<uint16_t>(kLiteralCodes[bits & 0x3F] | kLiteralCodes[bits >> 6] << 8);
    return pairs;
}
constexpr std::array<uint16_t, 4096> kLiteralPairs = makeLiteralPairs();

// The bits of a word are stored lowest first, so the bits from x on are
// one unaligned load at byte x / 8 and a shift by x % 8: a window of 57
// bits at least, of which 56 are used.
constexpr size_t kWindowBits = 56;

// Every sixth bit of a window, bits 0 to 54: the places where the groups
// of one grouping begin. The grouping's next place is 60 pixels on, where
// the next window begins with the same places at the same bits.
constexpr uint64_t kEverySixth = 0x0041041041041041;
constexpr size_t kPlacesStep = 60;

// The bits from bit x on of bits, at least kWindowBits of them (x inside
// the row, so the word after x's exists).
inline uint64_t bitsFrom(const uint64_t* bits, size_t x) {
    uint64_t window;
    std::memcpy(&window, reinterpret_cast<const uint8_t*>(bits) + x / 8, sizeof window);
    return window >> (x % 8);
}

// The six bits of the pixels from x on.
inline unsigned groupAt(const uint64_t* words, size_t x) { return static_cast<unsigned>(bitsFrom(words, x) & 0x3F); }

// Marks where a plane's pixels change and where its runs may begin, one
// bit per pixel in words as the plane's bits are, with a spare word of 0
// bits: bit x of changes when pixel x + 1 differs from pixel x, bit x of
// starts when the six pixels from x on share their bit and lie inside the
// row.
void markPlane(const uint64_t* words, size_t width, uint64_t* changes, uint64_t* starts) {
    const size_t wordCount = (width + 63) / 64;
    for (size_t word = 0; word < wordCount; ++word) {
        const uint64_t bits = words[word];
        const uint64_t next = words[word + 1];
        // A change at x, then at any of x to x + 1, x + 3 and x + 4: the
        // next word's changes are needed only at its first few pixels.
        const uint64_t changed = bits ^ (bits >> 1 | next << 63);
        const uint64_t nextChanged = next ^ next >> 1;
        const uint64_t within2 = changed | (changed >> 1 | nextChanged << 63);
        const uint64_t nextWithin2 = nextChanged | nextChanged >> 1;
        const uint64_t within4 = within2 | (within2 >> 2 | nextWithin2 << 62);
        changes[word] = changed;
        starts[word] = ~(within4 | (changed >> 4 | nextChanged << 60));
    }
    changes[wordCount] = 0;
    starts[wordCount] = 0;
    // Six pixels inside the row begin before width - 5; the 0 bits behind
    // the row must not look like the end of a run of 0 pixels.
    const size_t limit = width >= 6 ? width - 5 : 0;
    for (size_t word = limit / 64; word < wordCount; ++word) {
        const size_t inside = limit > word * 64 ? limit - word * 64 : 0;
        starts[word] &= (uint64_t{1} << inside) - 1;
    }
}

// The first run start at or after x (x inside the row) among the places of
// the grouping that begins at x, or width.
size_t nextRunStart(const uint64_t* starts, size_t x, size_t width) {
    for (; x < width; x += kPlacesStep) {
        const uint64_t found = bitsFrom(starts, x) & kEverySixth;
        if (found != 0) return x + static_cast<size_t>(std::countr_zero(found));
    }
    return width;
}

// The end of the run that begins at start: the first pixel after the six
// that differs from the one before it, or width.
size_t runEnd(const uint64_t* changes, size_t start, size_t width) {
    for (size_t x = start + 5; x < width; x += kWindowBits) {
        const uint64_t found = bitsFrom(changes, x);
        if (found != 0) return std::min(width, x + static_cast<size_t>(std::countr_zero(found)) + 1);
    }
    return width;
}

// Eight literal bytes of the 48 pixels whose bits stand at bits 0 to 47 of
// bits (the first pixels' byte lowest): four lookups of literal pairs.
uint64_t eightLiterals(uint64_t bits) {
    return uint64_t{kLiteralPairs[bits & 0xFFF]} | uint64_t{kLiteralPairs[bits >> 12 & 0xFFF]} << 16 |
           uint64_t{kLiteralPairs[bits >> 24 & 0xFFF]} << 32 | uint64_t{kLiteralPairs[bits >> 36 & 0xFFF]} << 48;
}

// Emits the literals of the groups from x up to end: (end - x) / 6 of them,
// one more for fewer than six pixels left at the row's end. While out has
// room for eight bytes, eight literals are written at once and those past
// end are overwritten by the codes that follow.
uint8_t* emitLiterals(const uint64_t* words, size_t x, size_t end, uint8_t* code, const uint8_t* codeEnd) {
    size_t count = (end - x + 5) / 6;
    while (codeEnd - code >= 8) {
        const uint64_t eight = eightLiterals(bitsFrom(words, x));
        std::memcpy(code, &eight, sizeof eight);
        if (count <= 8) return code + count;
        code += 8;
        count -= 8;
        x += 48;
    }
    for (; count != 0; --count, x += 6) *code++ = kLiteralCodes[groupAt(words, x)];
    return code;
}

// Emits a run of length (at least 6) pixels of the given bit: long-run
// bytes of up to 31 x 64 pixels, then a short run of the rest.
uint8_t* emitRun(uint8_t* out, size_t length, bool bit) {
    const uint8_t high = bit ? 0x80 : 0x00;
    if (length >= kLongRunUnits * 64) {
        while (length > 63) {
            size_t units = std::min(length / 64, kLongRunUnits);
            *out++ = static_cast<uint8_t>(high | 0x40 | units);
            length -= units * 64;
        }
        if (length != 0) *out++ = static_cast<uint8_t>(high | length);
        return out;
    }
    // At most one long-run byte and one short-run byte, both written
    // without a test: the short one over the long one where there is no
    // long one, and a short one of no pixels is overwritten by the next
    // code. The room for it is there, as the long run took 64 pixels.
    out[0] = static_cast<uint8_t>(high | 0x40 | length / 64);
    out += length >= 64;
    out[0] = static_cast<uint8_t>(high | length % 64);
    return out + (length % 64 != 0);
}

// Encodes the plane whose bits words hold into out, which holds
// maxEncodedPlaneSize(width) bytes.
size_t encodeGathered(const uint64_t* words, size_t width, uint8_t* out) {
    std::array<uint64_t, kWords> changes, starts;
    markPlane(words, width, changes.data(), starts.data());
    uint8_t* code = out;
    const uint8_t* const codeEnd = out + maxEncodedPlaneSize(width);
    size_t x = 0;
    while (x < width) {
        const size_t start = nextRunStart(starts.data(), x, width);
        code = emitLiterals(words, x, start, code, codeEnd);
        if (start == width) break;
        const size_t end = runEnd(changes.data(), start, width);
        code = emitRun(code, end - start, (words[start / 64] >> (start % 64) & 1) != 0);
        x = end;
    }
    return static_cast<size_t>(code - out);
}

// Room for the words of every plane of the widest row.
using PlaneWords = std::array<uint64_t, kWords * kMaxPlanes>;

// The first of the planes before `plane` whose bits equal its bits, or
// plane. Pictures of few greys have planes that are alike, as in a chart of
// four greys at 64 levels, two of whose six planes repeat others: their
// codes are copied. Planes that differ mostly differ in the first word.
int equalPlane(const uint64_t* words, size_t stride, int plane) {
    const uint64_t* bits = words + plane * stride;
    for (int earlier = 0; earlier < plane; ++earlier) {
        const uint64_t* other = words + earlier * stride;
        if (other[0] == bits[0] && std::equal(bits + 1, bits + stride, other + 1)) return earlier;
    }
    return plane;
}

// Checks the arguments of encodePlanes and encodeIndexedPlanes, has gather
// put the planes' bits into words, and encodes them.
template <typename Gather>
bool encodeGatheredPlanes(size_t width, int planeCount, std::span<const std::span<uint8_t>> out,
                          std::span<size_t> lengths, Gather gather) {
    if (width > kMaxWidth || planeCount < 1 || planeCount > static_cast<int>(kMaxPlanes) ||
        out.size() < static_cast<size_t>(planeCount) || lengths.size() < static_cast<size_t>(planeCount))
        return false;
    for (int plane = 0; plane < planeCount; ++plane)
        if (out[plane].size() < maxEncodedPlaneSize(width)) return false;
    PlaneWords words;
    gather(words.data());
    const size_t stride = planeWordCount(width);
    for (int plane = 0; plane < planeCount; ++plane) {
        const uint64_t* bits = words.data() + plane * stride;
        const int same = equalPlane(words.data(), stride, plane);
        if (same == plane) lengths[plane] = encodeGathered(bits, width, out[plane].data());
        else lengths[plane] = std::copy_n(out[same].data(), lengths[same], out[plane].data()) - out[plane].data();
    }
    return true;
}
}  // namespace

size_t encodePlane(std::span<const uint8_t> row, int plane, std::span<uint8_t> out) {
    const size_t width = row.size();
    if (out.size() < maxEncodedPlaneSize(width) || width > kMaxWidth || plane < 0 || plane > 7) return 0;
    PlaneWords words;
    chosenPlaneBitsPath().gather(row.data(), width, plane + 1, words.data());
    return encodeGathered(words.data() + static_cast<size_t>(plane) * planeWordCount(width), width, out.data());
}

bool encodePlanes(std::span<const uint8_t> row, int planeCount, std::span<const std::span<uint8_t>> out,
                  std::span<size_t> lengths) {
    return encodeGatheredPlanes(row.size(), planeCount, out, lengths, [&](uint64_t* words) {
        chosenPlaneBitsPath().gather(row.data(), row.size(), planeCount, words);
    });
}

bool encodeIndexedPlanes(std::span<const uint8_t> indices, const std::array<uint8_t, 256>& table, int planeCount,
                         std::span<const std::span<uint8_t>> out, std::span<size_t> lengths) {
    return encodeGatheredPlanes(indices.size(), planeCount, out, lengths, [&](uint64_t* words) {
        chosenPlaneBitsPath().gatherLookedUp(indices.data(), indices.size(), table, planeCount, words);
    });
}
