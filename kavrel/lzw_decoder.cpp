// LZW decoding of GIF image data.
//
// Sub-block data are gathered in pieces of about 16000 bytes and codes are
// taken from memory, least significant bit first, eight bytes at a time.
// Each dictionary entry knows the length of its string and holds its tail
// of up to eight pixels whole, so a string that fits the row is written
// straight into it, eight pixels per store, and so is the code being
// defined (the previous string repeated with its first pixel); one that
// runs past the row end is built in the string buffer and copied on across
// rows and passes. No recursion and no allocation per code is needed. Every
// code is below 4096 and the dictionary has 4096 entries; a string that
// does not fit the string buffer is corrupt data and ends the decoding.
#include "lzw_decoder.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

// The eight-byte refill of the bit reader puts the first byte lowest.
static_assert(std::endian::native == std::endian::little);

namespace {
constexpr int kMaxCodeWidth = 12;
constexpr int kLastCode = kDictionarySize - 1;
constexpr int kRowsDone = 1;  // internal: the last row is complete

struct PassLayout {
    int startRow;
    int rowStep;
};
// By pass state: not interlaced, then the four interlace passes.
constexpr PassLayout kPasses[5] = {{0, 1}, {0, 8}, {4, 8}, {2, 4}, {1, 2}};

// Writes the string of code at cursor, its tail first and then the full
// pieces before it, each one store of eight pixels, and returns its first
// pixel. The tail's store reaches up to seven bytes behind the string; the
// pixels that follow write over them, and the row has room for them behind
// its end.
//
// With twoPieces a string of up to two pieces takes two stores and no
// branch on its length: the piece before the tail first (for a string of
// one piece that is some other code's tail, since every code has a valid
// tailPrefix, and the tail then writes over it), then the tail. That pays
// where strings of one piece and of two are both common, and a branch on
// which it is would be a poor guess; where nearly all strings are of one
// piece, the branch is a good guess and the second store only costs.
template <bool twoPieces>
inline int putString(const DictionaryEntry* dictionary, int code, uint8_t* cursor) {
    const size_t length = dictionary[code].length;
    if (twoPieces && length <= 2 * kTailPixels) {
        const uint64_t before = dictionary[dictionary[code].tailPrefix].tailPixels;
        const uint64_t tail = dictionary[code].tailPixels;
        std::memcpy(cursor, &before, sizeof before);
        std::memcpy(cursor + (length - 1) / kTailPixels * kTailPixels, &tail, sizeof tail);
        return cursor[0];
    }
    uint8_t* piece = cursor + (length - 1) / kTailPixels * kTailPixels;
    uint64_t pixels = dictionary[code].tailPixels;
    std::memcpy(piece, &pixels, sizeof pixels);
    // Pictures of few colours have long strings: two pieces per step, so
    // each step waits for one load of the code before, not for two.
    while (twoPieces && piece - cursor >= static_cast<ptrdiff_t>(2 * kTailPixels)) {
        const DictionaryEntry& entry = dictionary[code];
        pixels = dictionary[entry.tailPrefix].tailPixels;
        std::memcpy(piece - kTailPixels, &pixels, sizeof pixels);
        code = entry.twoPiecesPrefix;
        piece -= 2 * kTailPixels;
        pixels = dictionary[code].tailPixels;
        std::memcpy(piece, &pixels, sizeof pixels);
    }
    while (piece != cursor) {
        piece -= kTailPixels;
        code = dictionary[code].tailPrefix;
        pixels = dictionary[code].tailPixels;
        std::memcpy(piece, &pixels, sizeof pixels);
    }
    return static_cast<uint8_t>(pixels);
}

// The decoder of one image. The hot loop of run keeps the bit reader, the
// dictionary bounds and the row position in local variables: every byte
// stored into the dictionary or the row may alias any member, so members
// would be reloaded after each store.
class GifDecoder {
public:
    GifDecoder(ConversionState& state, RowSink& sink) : state_(state), sink_(sink) {}
    // Strings written by putString<twoPieces>.
    template <bool twoPieces>
    int run();

private:
    size_t gather();
    void setUpDictionary(int clearCode);
    template <bool twoPieces>
    size_t buildString(int code, int extraPixel);
    int finishRow();
    int emitString(const uint8_t* pixels, size_t count, uint8_t*& cursor);

    ConversionState& state_;
    RowSink& sink_;
    bool dataEnded_ = false;
    // The pass being decoded; the sink learns of each new one through
    // beginPass.
    int pass_ = 0;
    int y_ = 0;
};

// Takes whole sub-blocks until about 16000 bytes are gathered and returns
// their number, 0 when no more data exist. The block terminator ends the
// image data for good: what follows it in the file is not image data. A
// sub-block cut short by the end of the file delivers the bytes that exist
// and ends the data as well.
size_t GifDecoder::gather() {
    size_t fill = 0;
    uint8_t* data = state_.dataBuffer.data();
    while (!dataEnded_ && fill < kDataGather) {
        uint8_t length;
        if (state_.pictureFile.read({&length, 1}) != 1 || length == 0) {
            dataEnded_ = true;
            break;
        }
        size_t got = state_.pictureFile.read({data + fill, length});
        fill += got;
        if (got != length) dataEnded_ = true;
    }
    return fill;
}

// The codes below the clear code are strings of one pixel, for the whole
// image. The codes above the end code are written whole when they are
// assigned and never read before, so a restart of the dictionary only
// forgets how many are assigned: a clear code costs the same whatever the
// dictionary held.
void GifDecoder::setUpDictionary(int clearCode) {
    for (int code = 0; code < clearCode; ++code) {
        state_.dictionary[code] = DictionaryEntry{};
        state_.dictionary[code].length = 1;
        state_.dictionary[code].tailPixels = static_cast<uint64_t>(code);
    }
}

// Builds the string of code at the start of the string buffer, followed by
// extraPixel when that is not negative (the code being defined right now),
// and returns its length, 0 when it does not fit.
template <bool twoPieces>
size_t GifDecoder::buildString(int code, int extraPixel) {
    const size_t length = state_.dictionary[code].length;
    // The tail's store reaches up to seven bytes behind the string.
    if (length + 1 + kTailPixels > state_.stringBuffer.size()) return 0;
    uint8_t* buffer = state_.stringBuffer.data();
    putString<twoPieces>(state_.dictionary.data(), code, buffer);
    if (extraPixel < 0) return length;
    buffer[length] = static_cast<uint8_t>(extraPixel);
    return length + 1;
}

// Ends a complete row: hands it to the sink and moves to the next row, or
// into the next pass.
int GifDecoder::finishRow() {
    sink_.row({state_.rowBuffer.data(), state_.width}, y_, pass_);
    y_ += kPasses[pass_].rowStep;
    if (y_ < state_.height) return 0;
    if (pass_ == 0 || pass_ == 4) return kRowsDone;
    ++pass_;
    y_ = kPasses[pass_].startRow;
    return sink_.beginPass(pass_);
}

// Puts a string into the row at cursor; the rest goes on into the next row
// or pass, and is dropped behind the last row.
int GifDecoder::emitString(const uint8_t* pixels, size_t count, uint8_t*& cursor) {
    uint8_t* const row = state_.rowBuffer.data();
    uint8_t* const rowEnd = row + state_.width;
    while (count > 0) {
        const size_t take = std::min(count, static_cast<size_t>(rowEnd - cursor));
        std::memcpy(cursor, pixels, take);
        cursor += take;
        pixels += take;
        count -= take;
        if (cursor == rowEnd) {
            cursor = row;
            if (int result = finishRow(); result != 0) return result;
        }
    }
    return 0;
}

template <bool twoPieces>
int GifDecoder::run() {
    const int initialWidth = state_.initialCodeWidth;
    const int clearCode = 1 << (initialWidth - 1);
    const int endCode = clearCode + 1;
    int lastAssigned = endCode;
    int codeWidth = initialWidth;
    uint32_t mask = (1u << codeWidth) - 1;
    auto restart = [&] {
        std::fputs("*", state_.messages);
        lastAssigned = endCode;
        codeWidth = initialWidth;
        mask = (1u << codeWidth) - 1;
    };

    setUpDictionary(clearCode);
    restart();
    pass_ = state_.passState;
    if (int begun = sink_.beginPass(pass_); begun != 0) return begun;

    DictionaryEntry* const dictionary = state_.dictionary.data();
    uint8_t* const row = state_.rowBuffer.data();
    uint8_t* const rowEnd = row + state_.width;
    uint8_t* cursor = row;
    const uint8_t* next = state_.dataBuffer.data();  // next gathered byte
    const uint8_t* end = next;                        // end of the gathered bytes
    uint64_t accumulator = 0;
    int bitCount = 0;
    int previousCode = -1;
    int firstPixel = 0;

    for (;;) {
        if (bitCount < codeWidth) {
            if (end - next >= 8) {
                // Eight bytes at once; those that do not fit stay unread.
                uint64_t word;
                std::memcpy(&word, next, sizeof word);
                accumulator |= word << bitCount;
                next += (63 - bitCount) >> 3;
                bitCount |= 56;
            } else {
                while (bitCount < codeWidth) {
                    if (next == end) {
                        // Data that end before the end code end the decoding
                        // as it would.
                        const size_t fill = gather();
                        if (fill == 0) return kEndCodeEarly;
                        next = state_.dataBuffer.data();
                        end = next + fill;
                    }
                    accumulator |= static_cast<uint64_t>(*next++) << bitCount;
                    bitCount += 8;
                }
            }
        }
        const int code = static_cast<int>(accumulator & mask);
        accumulator >>= codeWidth;
        bitCount -= codeWidth;

        if (code == clearCode) {
            previousCode = -1;
            restart();
            continue;
        }
        if (code == endCode) return kEndCodeEarly;

        // Codes beyond the one being defined right now, and string codes
        // before the first entry, cannot come from any encoder. Refusing
        // them keeps every prefix pointing at an entry defined before its
        // own, so each chain ends within its string's length.
        if (code > lastAssigned + 1 || (code > lastAssigned && previousCode < 0)) return kImpossibleCode;

        if (code <= lastAssigned && dictionary[code].length < static_cast<size_t>(rowEnd - cursor)) {
            // The string fits the row: written straight into it.
            firstPixel = putString<twoPieces>(dictionary, code, cursor);
            cursor += dictionary[code].length;
        } else if (code > lastAssigned &&
                   static_cast<size_t>(dictionary[previousCode].length) + 1 < static_cast<size_t>(rowEnd - cursor)) {
            // The code being defined right now, a repeat of the previous
            // string and its own first pixel, fits the row.
            const size_t previousLength = dictionary[previousCode].length;
            putString<twoPieces>(dictionary, previousCode, cursor);
            cursor[previousLength] = static_cast<uint8_t>(firstPixel);
            cursor += previousLength + 1;
        } else {
            // A string that runs past the row end is built whole first and
            // then goes on across rows. The code being defined right now is
            // the previous string plus its own first pixel.
            const size_t length = code > lastAssigned ? buildString<twoPieces>(previousCode, firstPixel)
                                                      : buildString<twoPieces>(code, -1);
            if (length == 0) return kStringTooLong;
            const uint8_t* string = state_.stringBuffer.data();
            firstPixel = string[0];
            if (int result = emitString(string, length, cursor); result != 0)
                return result == kRowsDone ? kConverted : result;
        }

        if (previousCode >= 0 && lastAssigned < kLastCode) {
            ++lastAssigned;
            // Reached or passed: with code size 1 the end code already
            // equals the first mask.
            if (static_cast<uint32_t>(lastAssigned) >= mask && codeWidth < kMaxCodeWidth) {
                ++codeWidth;
                mask = (1u << codeWidth) - 1;
            }
            DictionaryEntry& entry = dictionary[lastAssigned];
            const DictionaryEntry& previous = dictionary[previousCode];
            const size_t previousLength = previous.length;
            entry.length = static_cast<uint16_t>(previousLength + 1);
            if (previousLength % kTailPixels == 0) {
                // A full tail: the new pixel starts the next one.
                entry.tailPixels = static_cast<uint64_t>(firstPixel);
                entry.tailPrefix = static_cast<uint16_t>(previousCode);
                entry.twoPiecesPrefix = previous.tailPrefix;
            } else {
                entry.tailPixels =
                    previous.tailPixels | static_cast<uint64_t>(firstPixel) << (8 * (previousLength % kTailPixels));
                entry.tailPrefix = previous.tailPrefix;
                entry.twoPiecesPrefix = previous.twoPiecesPrefix;
            }
        }
        previousCode = code;
    }
}
}  // namespace

int decodeImage(ConversionState& state, RowSink& sink) {
    GifDecoder decoder(state, sink);
    // Pictures of up to 64 colours have long strings, of one piece or two
    // alike (measured on grey photos: 17-20 % faster with two stores);
    // those of more colours mostly short ones (a 256-colour photo: 12 %
    // slower with them).
    return state.initialCodeWidth <= 7 ? decoder.run<true>() : decoder.run<false>();
}
