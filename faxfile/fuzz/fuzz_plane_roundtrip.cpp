// Fuzz target: arbitrary rows of levels through encodePlane for every plane
// and back through the decoder must give the same levels, and encodePlanes
// must give every plane's bytes at once, as must encodeIndexedPlanes from
// the bytes as colour indices through a table of their levels.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "line_codec.h"
#include "plane_encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static constexpr PixelMode kModes[] = {pixelModeBlackWhite, pixelMode16Greys, pixelMode64Greys};
    const PixelMode mode = kModes[data[0] % 3];
    const uint8_t mask = static_cast<uint8_t>((1 << (mode + 1)) - 1);
    const std::span<const uint8_t> indices(data + 1, size - 1);
    // Few distinct levels make long runs likely, as in real pictures.
    std::array<uint8_t, 256> table;
    for (size_t index = 0; index < table.size(); ++index)
        table[index] = static_cast<uint8_t>((data[0] & 0x80) ? (index < 128 ? 0 : mask) : index & mask);
    std::vector<uint8_t> row(indices.size());
    for (size_t x = 0; x < row.size(); ++x) row[x] = table[indices[x]];

    FaxFileInfo info;
    info.version33 = true;
    info.pixelMode = mode;
    std::vector<uint8_t> codes(maxEncodedPlaneSize(row.size())), line(row.size(), 0xA5);
    const int planeCount = mode + 1;
    std::vector<std::vector<uint8_t>> together(planeCount, std::vector<uint8_t>(codes.size()));
    std::vector<std::span<uint8_t>> out(together.begin(), together.end());
    std::vector<size_t> lengths(planeCount);
    if (!encodePlanes(row, planeCount, out, lengths)) std::abort();
    std::vector<std::vector<uint8_t>> indexed(planeCount, std::vector<uint8_t>(codes.size()));
    std::vector<std::span<uint8_t>> indexedOut(indexed.begin(), indexed.end());
    std::vector<size_t> indexedLengths(planeCount);
    if (!encodeIndexedPlanes(indices, table, planeCount, indexedOut, indexedLengths) || indexedLengths != lengths)
        std::abort();
    for (int plane = 0; plane < planeCount; ++plane)
        if (!std::equal(indexed[plane].begin(), indexed[plane].begin() + lengths[plane], together[plane].begin()))
            std::abort();
    for (int plane = mode; plane >= 0; --plane) {
        size_t written = encodePlane(row, plane, codes);
        if (written > codes.size() || lengths[plane] != written ||
            !std::equal(codes.begin(), codes.begin() + written, together[plane].begin()))
            std::abort();
        decodeRecord(std::span(codes).first(written), info, LineOutput::pixelValues, plane, line);
    }
    if (line != row) std::abort();
    return 0;
}
