// LZW decoding of GIF image data.
//
// Sub-block data are gathered in pieces of about 16000 bytes and codes are
// taken from memory, least significant bit first. A code's string is built
// backwards from the end of the string buffer through the prefix chain and
// then copied forwards into the row, so no recursion and no allocation per
// code is needed. Every code is below 4096 and every table has 4096
// entries; a chain that does not end within the string buffer is corrupt
// data and ends the decoding.
#include "lzw_decoder.h"

#include <algorithm>
#include <cstring>

#include "pass_files.h"
#include "pixel_conversion.h"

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

class GifDecoder {
public:
    explicit GifDecoder(ConversionState& state) : state_(state) {}
    int run();

private:
    bool refill();
    bool nextCode(int& code);
    void resetLzwDecoder();
    int expandCode(int code, int end);
    int emit(const uint8_t* pixels, size_t count);
    int finishRow();

    ConversionState& state_;
    // Gathered sub-block data.
    size_t fill_ = 0;
    size_t position_ = 0;
    bool dataEnded_ = false;
    // Bit reader.
    uint32_t accumulator_ = 0;
    int bitCount_ = 0;
    // Dictionary.
    int clearCode_ = 0;
    int endCode_ = 0;
    int lastAssigned_ = 0;
    int codeWidth_ = 0;
    int mask_ = 0;
    int previousCode_ = -1;
    int firstPixel_ = 0;
    // Row position.
    size_t x_ = 0;
    int y_ = 0;
};

// Takes whole sub-blocks until about 16000 bytes are gathered. The block
// terminator ends the image data for good: what follows it in the file is
// not image data. A sub-block cut short by the end of the file delivers the
// bytes that exist and ends the data as well.
bool GifDecoder::refill() {
    fill_ = 0;
    position_ = 0;
    uint8_t* data = state_.dataBuffer.data();
    while (!dataEnded_ && fill_ < kDataGather) {
        uint8_t length;
        if (state_.gifFile.read({&length, 1}) != 1 || length == 0) {
            dataEnded_ = true;
            break;
        }
        size_t got = state_.gifFile.read({data + fill_, length});
        fill_ += got;
        if (got != length) dataEnded_ = true;
    }
    return fill_ > 0;
}

// false when the data end before the code is complete.
bool GifDecoder::nextCode(int& code) {
    while (bitCount_ < codeWidth_) {
        if (position_ == fill_ && !refill()) return false;
        accumulator_ |= static_cast<uint32_t>(state_.dataBuffer[position_++]) << bitCount_;
        bitCount_ += 8;
    }
    code = static_cast<int>(accumulator_ & static_cast<uint32_t>(mask_));
    accumulator_ >>= codeWidth_;
    bitCount_ -= codeWidth_;
    return true;
}

void GifDecoder::resetLzwDecoder() {
    clearCode_ = 1 << (state_.initialCodeWidth - 1);
    endCode_ = clearCode_ + 1;
    lastAssigned_ = endCode_;
    codeWidth_ = state_.initialCodeWidth;
    mask_ = (1 << codeWidth_) - 1;
    std::fill(state_.prefix.begin(), state_.prefix.end(), 0);
    std::fill(state_.suffix.begin(), state_.suffix.end(), 0);
    std::fputc('*', state_.messages);
}

// Builds the string of code so that it ends just before position end of the
// string buffer. Every code below the clear code is a single pixel. Returns
// the position of the string's first pixel, or -1 when it does not fit.
int GifDecoder::expandCode(int code, int end) {
    uint8_t* buffer = state_.stringBuffer.data();
    const uint16_t* prefix = state_.prefix.data();
    const uint8_t* suffix = state_.suffix.data();
    int position = end;
    while (code >= clearCode_) {
        if (position == 0) return -1;
        buffer[--position] = suffix[code];
        code = prefix[code];
    }
    if (position == 0) return -1;
    buffer[--position] = static_cast<uint8_t>(code);
    return position;
}

// Ends a complete row: encodes and writes it, merges the previous pass and
// moves to the next row, or into the next pass.
int GifDecoder::finishRow() {
    encodeRow(state_);
    writeRow(state_);
    if (state_.passState >= 2) copyPreviousLine(state_);
    x_ = 0;
    y_ += kPasses[state_.passState].rowStep;
    if (y_ < state_.height) return 0;
    if (state_.passState == 0 || state_.passState == 4) return kRowsDone;
    ++state_.passState;
    y_ = kPasses[state_.passState].startRow;
    return beginPass(state_);
}

// Puts pixels into the row; the rest of a string goes on into the next row
// or pass, and is dropped behind the last row.
int GifDecoder::emit(const uint8_t* pixels, size_t count) {
    const size_t width = state_.width;
    uint8_t* row = state_.rowBuffer.data();
    while (count > 0) {
        size_t take = std::min(count, width - x_);
        std::memcpy(row + x_, pixels, take);
        x_ += take;
        pixels += take;
        count -= take;
        if (x_ == width) {
            if (int result = finishRow(); result != 0) return result;
        }
    }
    return 0;
}

int GifDecoder::run() {
    resetLzwDecoder();
    if (int begun = beginPass(state_); begun != 0) return begun;
    previousCode_ = -1;
    for (;;) {
        int code;
        // Data that end before the end code end the decoding as it would.
        if (!nextCode(code)) return kEndCodeEarly;
        if (code == clearCode_) {
            previousCode_ = -1;
            resetLzwDecoder();
            continue;
        }
        if (code == endCode_) return kEndCodeEarly;

        int start;
        if (code > lastAssigned_) {
            // The code being defined right now (or one beyond the table):
            // the previous string plus its own first pixel. Without a
            // previous string no such code can be expanded.
            if (previousCode_ < 0) return kImpossibleCode;
            state_.stringBuffer[kDictionarySize - 1] = static_cast<uint8_t>(firstPixel_);
            start = expandCode(previousCode_, kDictionarySize - 1);
        } else {
            start = expandCode(code, kDictionarySize);
        }
        if (start < 0) return kStringTooLong;
        firstPixel_ = state_.stringBuffer[start];

        int emitted = emit(state_.stringBuffer.data() + start, static_cast<size_t>(kDictionarySize - start));
        if (emitted == kRowsDone) return kConverted;
        if (emitted != 0) return emitted;

        if (previousCode_ >= 0 && lastAssigned_ < kLastCode) {
            ++lastAssigned_;
            // Reached or passed: with code size 1 the end code already
            // equals the first mask.
            if (lastAssigned_ >= mask_ && codeWidth_ < kMaxCodeWidth) {
                ++codeWidth_;
                mask_ = (1 << codeWidth_) - 1;
            }
            state_.prefix[lastAssigned_] = static_cast<uint16_t>(previousCode_);
            state_.suffix[lastAssigned_] = static_cast<uint8_t>(firstPixel_);
        }
        previousCode_ = code;
    }
}
}  // namespace

int decodeImage(ConversionState& state) {
    GifDecoder decoder(state);
    return decoder.run();
}
