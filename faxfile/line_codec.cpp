// The coding rules of both format versions, applied to one record at a
// time, and the whole-line decoder built on them.
#include "line_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "line_record.h"

// The eight-byte lane arithmetic below keeps the leftmost pixel in the
// lowest byte of a word.
static_assert(std::endian::native == std::endian::little);

namespace {

// Each decoded bit or nibble is multiplied by this to give the output.
uint8_t outputScale(PixelMode mode, LineOutput output) {
    if (output == LineOutput::pixelValues) return 1;
    switch (mode) {
        case pixelModeBlackWhite: return 63;
        case pixelMode16Greys: return 4;
        default: return 1;
    }
}

// For every version 3.3 literal code byte: its six pixels, leftmost in the
// lowest byte, each byte 0 or 1 (bits 7, 4, 3, 2, 1, 0 of the code).
constexpr std::array<uint64_t, 256> makeLiteralBits() {
    std::array<uint64_t, 256> table{};
    constexpr int kBitOfPixel[6] = {7, 4, 3, 2, 1, 0};
    for (int code = 0; code < 256; ++code)
        for (int pixel = 0; pixel < 6; ++pixel)
            if (code & (1 << kBitOfPixel[pixel])) table[code] |= uint64_t{1} << (8 * pixel);
    return table;
}
constexpr std::array<uint64_t, 256> kLiteralBits = makeLiteralBits();

// Bytewise addition modulo 256 of eight lanes, no carry between lanes.
inline uint64_t addLanes(uint64_t a, uint64_t b) {
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    return ((a & ~kHighBits) + (b & ~kHighBits)) ^ ((a ^ b) & kHighBits);
}

inline uint64_t load6(const uint8_t* pixels) {
    uint32_t low;
    uint16_t kHighBits;
    std::memcpy(&low, pixels, 4);
    std::memcpy(&kHighBits, pixels + 4, 2);
    return low | uint64_t{kHighBits} << 32;
}

inline void store6(uint8_t* pixels, uint64_t lanes) {
    const auto low = static_cast<uint32_t>(lanes);
    const auto kHighBits = static_cast<uint16_t>(lanes >> 32);
    std::memcpy(pixels, &low, 4);
    std::memcpy(pixels + 4, &kHighBits, 2);
}

// Adds weight to count pixels, eight at a time in the lanes of a word.
inline void addToPixels(uint8_t* pixels, size_t count, uint8_t weight) {
    const uint64_t weights = weight * 0x0101010101010101ull;
    size_t k = 0;
    for (; k + 8 <= count; k += 8) {
        uint64_t lanes;
        std::memcpy(&lanes, pixels + k, sizeof lanes);
        lanes = addLanes(lanes, weights);
        std::memcpy(pixels + k, &lanes, sizeof lanes);
    }
    for (; k < count; ++k) pixels[k] = static_cast<uint8_t>(pixels[k] + weight);
}

// The first plane of a line sets the pixels it reaches, later planes add;
// the two are separate instances so that the inner loop does not test it.
template <bool firstPlane>
void decodeVersion33(std::span<const uint8_t> codes, uint8_t weight, std::span<uint8_t> line) {
    uint8_t* out = line.data();
    const size_t width = line.size();
    size_t x = 0;
    for (size_t i = 0; i < codes.size() && x < width; ++i) {
        const uint8_t code = codes[i];
        if (__builtin_expect((code & 0x60) == 0x60, 1)) {
            const uint64_t value = kLiteralBits[code] * weight;
            if (x + 6 <= width) {
                // Six lanes as a 4-byte and a 2-byte access: no access
                // overlaps the previous group's, so stores forward cleanly.
                store6(out + x, firstPlane ? value : addLanes(load6(out + x), value));
            } else {
                for (size_t k = 0; x + k < width && k < 6; ++k) {
                    const auto pixel = static_cast<uint8_t>(value >> (8 * k));
                    out[x + k] = firstPlane ? pixel : static_cast<uint8_t>(out[x + k] + pixel);
                }
            }
            x += 6;
            continue;
        }
        size_t run = (code & 0x40) ? size_t{code & 0x1Fu} * 64 : size_t{code & 0x3Fu};
        run = std::min(run, width - x);
        const bool set = (code & 0x80) != 0;
        if (firstPlane) {
            std::memset(out + x, set ? weight : 0, run);
        } else if (set) {
            addToPixels(out + x, run, weight);
        }
        x += run;
    }
}

// Puts one version 2.5 value byte: eight black/white pixels (bit 0 first)
// or two grey pixels (low nibble first), cut at the line end.
inline size_t putValueByte(uint8_t value, bool blackWhite, uint8_t scale, uint8_t* out,
                           size_t x, size_t width) {
    if (blackWhite) {
        size_t count = std::min<size_t>(8, width - x);
        for (size_t bit = 0; bit < count; ++bit)
            out[x + bit] = static_cast<uint8_t>(((value >> bit) & 1) * scale);
        return x + 8;
    }
    out[x] = static_cast<uint8_t>((value & 0x0F) * scale);
    if (x + 1 < width) out[x + 1] = static_cast<uint8_t>((value >> 4) * scale);
    return x + 2;
}

void decodeVersion25(std::span<const uint8_t> codes, bool blackWhite, uint8_t scale,
                     std::span<uint8_t> line) {
    uint8_t* out = line.data();
    const size_t width = line.size();
    const size_t size = codes.size();
    size_t x = 0;
    size_t i = 0;
    while (x < width && i < size) {
        const uint8_t control = codes[i++];
        if (control & 0x80) {
            size_t count = control & 0x3F;
            if (control & 0x40) {
                if (i >= size) return;  // the count's second byte lies behind the record
                count = count * 256 + codes[i++];
            }
            if (i >= size) return;  // so does the value byte
            const uint8_t value = codes[i++];
            for (size_t k = 0; k < count && x < width; ++k)
                x = putValueByte(value, blackWhite, scale, out, x, width);
        } else {
            // A literal cut short by the record's end puts the bytes that exist.
            const size_t count = std::min<size_t>(control & 0x7F, size - i);
            for (size_t k = 0; k < count && x < width; ++k)
                x = putValueByte(codes[i + k], blackWhite, scale, out, x, width);
            i += count;
        }
    }
}

}  // namespace

void decodeRecord(std::span<const uint8_t> codes, const FaxFileInfo& info, LineOutput output,
                  int plane, std::span<uint8_t> line) {
    const uint8_t scale = outputScale(info.pixelMode, output);
    if (!info.version33) {
        decodeVersion25(codes, info.pixelMode == pixelModeBlackWhite, scale, line);
        return;
    }
    if (plane < 0 || plane > info.pixelMode) return;
    const auto weight = static_cast<uint8_t>(scale << plane);
    if (plane == info.pixelMode) decodeVersion33<true>(codes, weight, line);
    else decodeVersion33<false>(codes, weight, line);
}

Sample sampleOf(uint8_t pixelValue, PixelMode mode) {
    return static_cast<Sample>(pixelValue * outputScale(mode, LineOutput::samples));
}

bool decodeFaxLine(FaxFile& file, const FaxFileInfo& info, std::span<uint8_t> line,
                   std::span<uint8_t> recordBuffer) {
    const int records = recordsPerLine(info);
    for (int k = 0; k < records; ++k) {
        RecordRead got = readLineRecord(file, recordBuffer);
        if (got.status != RecordStatus::record) return false;
        decodeRecord(recordBuffer.first(got.size), info, LineOutput::pixelValues,
                     info.pixelMode - k, line);
    }
    return true;
}
