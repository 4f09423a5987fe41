// GIF writing for the tests.
#include "gif_test_files.h"

#include <cstdio>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

std::vector<Rgb> greyPalette16() {
    std::vector<Rgb> palette;
    for (int i = 0; i < 16; ++i) {
        // 15 * 17 = 255, so the 16 levels span the whole range in equal steps.
        auto v = static_cast<uint8_t>(i * 17);
        palette.push_back({v, v, v});
    }
    return palette;
}

std::vector<Rgb> greyPalette64() {
    std::vector<Rgb> palette;
    for (int i = 0; i < 64; ++i) {
        // The division rounds down: level 1 becomes 4, level 32 becomes 129, level 63 becomes 255.
        auto v = static_cast<uint8_t>(i * 255 / 63);
        palette.push_back({v, v, v});
    }
    return palette;
}

std::vector<Rgb> colourPalette(int bits) {
    std::vector<Rgb> palette;
    const int count = 1 << bits;
    // Red rises with every entry up to 8 bits, which alone keeps the colours distinct. The inner
    // condition avoids dividing by zero for a single colour.
    for (int i = 0; i < count; ++i)
        palette.push_back({static_cast<uint8_t>(i * 255 / (count > 1 ? count - 1 : 1)),
                           static_cast<uint8_t>((i * 97 + 31) & 0xFF), static_cast<uint8_t>(255 - (i * 53 & 0xFF))});
    return palette;
}

std::vector<uint8_t> patternPixels(int width, int height, int colours, uint32_t seed) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    // Unsigned arithmetic wraps in a defined way, so a seed gives the same picture on each
    // platform.
    uint32_t noise = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int value;
            // With 16 pixels and 4 colours, x = 0 to 3 gives 0 and x = 12 to 15 gives 3; the
            // result stays below colours.
            if (y < height / 3) value = x * colours / width;              // a wedge
            else if (y < 2 * height / 3) value = ((x / 3 + y) % 2) * (colours - 1);  // stripes
            else {
                // The low bits of such a generator repeat after short periods, so the value is
                // taken from the upper 16.
                noise = noise * 1103515245u + 12345u;
                value = static_cast<int>((noise >> 16) % static_cast<uint32_t>(colours));
            }
            pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(value);
        }
    return pixels;
}

namespace {
// giflib copies the colours and returns null unless their number is a power of two. The caller
// frees the map.
ColorMapObject* makeMap(const std::vector<Rgb>& palette) {
    std::vector<GifColorType> colours;
    for (const Rgb& c : palette) colours.push_back({c.red, c.green, c.blue});
    return GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
}

// Never below 1: up to 2 entries give 1 bit, 5 give 3 and 16 give 4.
int bitsFor(size_t entries) {
    int bits = 1;
    while ((size_t{1} << bits) < entries) ++bits;
    return bits;
}

// Rows in the order an interlaced picture stores them.
std::vector<int> storedRowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    if (!interlaced) {
        for (int y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    // For height 10 the passes give 0 8, then 4, then 2 6, then 1 3 5 7 9.
    const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass]) rows.push_back(y);
    return rows;
}
}  // namespace

bool writeGifWithGiflib(const std::string& path, const TestPicture& picture) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) return false;
    // Has to come before the screen descriptor, since giflib writes the signature along with it.
    EGifSetGifVersion(gif, picture.gif89);
    ColorMapObject* global = picture.palette.empty() ? nullptr : makeMap(picture.palette);
    ColorMapObject* local = picture.localPalette.empty() ? nullptr : makeMap(picture.localPalette);
    const int bits = bitsFor(std::max(picture.palette.size(), picture.localPalette.size()));
    bool ok = EGifPutScreenDesc(gif, picture.width, picture.height, bits, 0, global) == GIF_OK;
    for (int k = 0; ok && k < picture.comments; ++k) ok = EGifPutComment(gif, "made by the kavrel tests") == GIF_OK;
    ok = ok && EGifPutImageDesc(gif, 0, 0, picture.width, picture.height, picture.interlaced, local) == GIF_OK;
    std::vector<GifPixelType> row(static_cast<size_t>(picture.width));
    // giflib writes lines in the order it is handed them and only flags the picture as interlaced,
    // so the reordering happens here.
    for (int y : storedRowOrder(picture.height, picture.interlaced)) {
        if (!ok) break;
        std::copy_n(picture.pixels.begin() + static_cast<ptrdiff_t>(y) * picture.width, picture.width, row.begin());
        ok = EGifPutLine(gif, row.data(), picture.width) == GIF_OK;
    }
    // Runs after a failed step too, because closing releases the handle. giflib holds its own
    // copies of the maps, so both are freed here.
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    GifFreeMapObject(global);
    GifFreeMapObject(local);
    return ok;
}

// current is the code of the longest run matched so far; when the next pixel does not extend it,
// it is sent and the longer run gets a new code. Pixels 1 1 1 with codeSize 2 give 4 (clear), 1, 6
// (the new pair 1 1) and 5 (end), three bits each.
std::vector<SizedCode> lzwEncode(const std::vector<uint8_t>& pixels, int codeSize, bool clearWhenFull) {
    const int clear = 1 << codeSize;
    std::vector<SizedCode> codes;
    std::map<std::pair<int, int>, int> table;  // (prefix code, pixel) -> code
    int bits = codeSize + 1;
    // clear + 1 is the end code, so new entries start one above it.
    int next = clear + 2;
    auto emit = [&](int code) {
        codes.push_back({code, bits});
        // Tested before the entry belonging to this code is added. With codeSize 2 the clear code
        // and three more go out in 3 bits, and the next one takes 4.
        if (next >= (1 << bits) && bits < 12) ++bits;
    };
    auto reset = [&] {
        table.clear();
        bits = codeSize + 1;
        next = clear + 2;
    };
    emit(clear);
    if (pixels.empty()) {
        emit(clear + 1);
        return codes;
    }
    int current = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        auto found = table.find({current, pixels[i]});
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        emit(current);
        if (next < 4096) table[{current, pixels[i]}] = next++;
        if (next == 4096 && clearWhenFull) {
            // The clear code still goes out at the old width; resetting first would send it too
            // narrow for the decoder.
            emit(clear);
            reset();
        }
        current = pixels[i];
    }
    emit(current);
    emit(clear + 1);
    return codes;
}

std::vector<uint8_t> packCodes(const std::vector<SizedCode>& codes) {
    std::vector<uint8_t> bytes;
    uint32_t accumulator = 0;
    int count = 0;
    for (const SizedCode& c : codes) {
        // Fewer than 8 bits are left over before each code, so a 12-bit code always fits. The
        // 3-bit codes 4, 1, 6, 5 pack to 0x8C 0x0B.
        accumulator |= static_cast<uint32_t>(c.code) << count;
        count += c.bits;
        while (count >= 8) {
            bytes.push_back(static_cast<uint8_t>(accumulator & 0xFF));
            accumulator >>= 8;
            count -= 8;
        }
    }
    if (count > 0) bytes.push_back(static_cast<uint8_t>(accumulator & 0xFF));
    return bytes;
}

std::vector<uint8_t> handMadeGif(const TestPicture& picture, int codeSize, const std::vector<uint8_t>& data,
                                 bool terminated) {
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '7', 'a'};
    auto word = [&out](int value) {
        out.push_back(static_cast<uint8_t>(value & 0xFF));
        out.push_back(static_cast<uint8_t>(value >> 8));
    };
    const int bits = bitsFor(picture.palette.size());
    word(picture.width);
    word(picture.height);
    // The top bit announces a global map and the low three hold its bits less one: 16 colours give
    // 0x83.
    out.push_back(static_cast<uint8_t>(0x80 | (bits - 1)));
    out.push_back(0);
    out.push_back(0);
    // The header can only state powers of two, so a shorter palette is filled up with black.
    for (size_t i = 0; i < (size_t{1} << bits); ++i) {
        Rgb c = i < picture.palette.size() ? picture.palette[i] : Rgb{0, 0, 0};
        out.insert(out.end(), {c.red, c.green, c.blue});
    }
    out.push_back(0x2C);
    word(0);
    word(0);
    word(picture.width);
    word(picture.height);
    out.push_back(picture.interlaced ? 0x40 : 0x00);
    out.push_back(static_cast<uint8_t>(codeSize));
    // 600 bytes become blocks of 255, 255 and 90. Empty data adds no block, as a zero length would
    // read as the terminator.
    for (size_t at = 0; at < data.size(); at += 255) {
        size_t length = std::min<size_t>(255, data.size() - at);
        out.push_back(static_cast<uint8_t>(length));
        out.insert(out.end(), data.begin() + static_cast<ptrdiff_t>(at),
                   data.begin() + static_cast<ptrdiff_t>(at + length));
    }
    if (terminated) out.insert(out.end(), {0x00, 0x3B});
    return out;
}
