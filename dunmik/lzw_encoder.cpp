// The LZW encoder of the GIF writer: variable-width codes from r + 1 up to 12
// bits, the width growing once code 2^w has been assigned, the dictionary
// started again (clear code at 12 bits) when code 4096 has been assigned.
// Strings run on from one row into the next; rows are not marked.
#include <new>

#include "gif_encoder_state.h"

namespace {

// packed is cut into sub-blocks once it holds this many bytes; the slack
// behind it takes the few codes (at most four 32-bit words and the final
// flush) that can be stored between two checks.
constexpr size_t kPackedCutSize = 252 * 256;
constexpr size_t kPackedSize = kPackedCutSize + 32;

// Slots are grouped by pixel value: along a run of one pixel value every
// lookup stays within the 4096 slots of that value, which the cache holds.
constexpr int kCodeBits = 12;
static_assert(1 << kCodeBits == kLzwCodeLimit + 1);

// The working copy of the encoder's hot fields, kept in registers while a
// row is compressed (the byte stores into packed could otherwise alias them).
struct Packer {
    uint64_t accumulator;
    int bitCount;
    int codeWidth;
    uint8_t* out;
    size_t count;

    void put(unsigned code) {
        accumulator |= static_cast<uint64_t>(code) << bitCount;
        bitCount += codeWidth;
        if (bitCount >= 32) {
            auto word = static_cast<uint32_t>(accumulator);
            out[count] = static_cast<uint8_t>(word);
            out[count + 1] = static_cast<uint8_t>(word >> 8);
            out[count + 2] = static_cast<uint8_t>(word >> 16);
            out[count + 3] = static_cast<uint8_t>(word >> 24);
            count += 4;
            accumulator >>= 32;
            bitCount -= 32;
        }
    }
};

Packer loadPacker(GifEncoderState& gif) {
    return {gif.accumulator, gif.bitCount, gif.codeWidth, gif.packed.data(), gif.packedCount};
}

void storePacker(GifEncoderState& gif, const Packer& packer) {
    gif.accumulator = packer.accumulator;
    gif.bitCount = packer.bitCount;
    gif.codeWidth = packer.codeWidth;
    gif.packedCount = packer.count;
}

void putCode(GifEncoderState& gif, unsigned code) {
    Packer packer = loadPacker(gif);
    packer.put(code);
    storePacker(gif, packer);
}

// Empties the dictionary, sets the code width to r + 1 and prints "*".
void restartDictionary(GifEncoderState& gif) {
    // The roots are the pixel values themselves and need no entry; emptying
    // the dictionary means emptying the slots of the codes assigned since
    // the last start.
    const int firstFree = (1 << gif.rootSize) + 2;
    for (int code = firstFree; code < gif.nextCode; ++code) gif.child[gif.entryOf[code]] = 0;
    gif.clearCode = 1 << gif.rootSize;
    gif.endCode = gif.clearCode + 1;
    gif.nextCode = firstFree;
    gif.codeWidth = gif.rootSize + 1;
    gif.maxCode = (1 << gif.codeWidth) - 1;
    std::fputc('*', gif.progress);
    std::fflush(gif.progress);
}

}  // namespace

bool reserveLzwTables(GifEncoder& encoder) {
    GifEncoderState& gif = *encoder.state;
    try {
        gif.child.assign(size_t{kLzwCodeLimit + 1} << gif.rootSize, 0);
        gif.packed.assign(kPackedSize, 0);
        gif.pending.reserve(70 * 1024);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Nothing is in the dictionary yet: the first start has no slot to empty.
    gif.nextCode = (1 << gif.rootSize) + 2;
    return true;
}

void resetLzwEncoder(GifEncoder& encoder) { restartDictionary(*encoder.state); }

void compressRow(GifEncoder& encoder, std::span<const uint8_t> row) {
    GifEncoderState& gif = *encoder.state;
    if (row.empty()) return;
    const ptrdiff_t step = gif.reverse ? -1 : 1;
    const uint8_t* pixel = gif.reverse ? row.data() + row.size() - 1 : row.data();
    size_t remaining = row.size();
    const unsigned mask = gif.indexMask;

    if (gif.prefix < 0) {
        // The very first pixel of the picture: the stream opens with a clear code.
        gif.prefix = static_cast<int>(*pixel & mask);
        putCode(gif, static_cast<unsigned>(gif.clearCode));
        pixel += step;
        --remaining;
    }

    uint16_t* child = gif.child.data();
    unsigned prefix = static_cast<unsigned>(gif.prefix);
    int nextCode = gif.nextCode;
    int maxCode = gif.maxCode;
    Packer packer = loadPacker(gif);

    for (; remaining > 0; --remaining, pixel += step) {
        const unsigned c = *pixel & mask;
        // The pixel's slots are found before the prefix is known, so that
        // along a string each lookup waits only for the one before it.
        const uint16_t* const childrenOfPixel = child + (size_t{c} << kCodeBits);
        if (unsigned found = childrenOfPixel[prefix]; found != 0) {
            prefix = found;
            continue;
        }
        const unsigned slot = (c << kCodeBits) | prefix;
        child[slot] = static_cast<uint16_t>(nextCode);
        gif.entryOf[nextCode] = slot;
        ++nextCode;
        packer.put(prefix);
        prefix = c;
        if (nextCode > maxCode + 1) {
            // The code just assigned needs one bit more.
            if (nextCode <= kLzwCodeLimit) {
                ++packer.codeWidth;
            } else {
                packer.put(static_cast<unsigned>(gif.clearCode));
                gif.nextCode = nextCode;
                storePacker(gif, packer);
                restartDictionary(gif);
                nextCode = gif.nextCode;
                packer = loadPacker(gif);
            }
            maxCode = (1 << packer.codeWidth) - 1;
        }
        if (packer.count >= kPackedCutSize) {
            storePacker(gif, packer);
            cutSubBlocks(gif, false);
            packer = loadPacker(gif);
        }
    }

    gif.prefix = static_cast<int>(prefix);
    gif.nextCode = nextCode;
    gif.maxCode = maxCode;
    storePacker(gif, packer);
}

void endLzwStream(GifEncoderState& gif) {
    putCode(gif, static_cast<unsigned>(gif.prefix < 0 ? gif.clearCode : gif.prefix));
    putCode(gif, static_cast<unsigned>(gif.endCode));
    // Flush with eight zero bits: the partial byte is filled up with zeros,
    // a byte-aligned stream gains one zero byte.
    const bool aligned = gif.bitCount % 8 == 0;
    int bytes = (gif.bitCount + 7) / 8 + (aligned ? 1 : 0);
    for (int i = 0; i < bytes; ++i) {
        gif.packed[gif.packedCount++] = static_cast<uint8_t>(gif.accumulator);
        gif.accumulator >>= 8;
    }
    gif.bitCount = 0;
}
