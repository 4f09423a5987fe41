/*
 * Turns rows of pixel values into GIF LZW data in one pass. referenceLzwData feeds the pixels to
 * Reference::pixel, which lengthens the current match or ends it with a new dictionary entry;
 * finished codes pass through putCode, putByte and flushBlock into out. The match and the waiting
 * bits carry over from row to row. reset needs rootSize set first and leaves maxCode to its
 * caller.
 */
#include "reference_lzw.h"

#include <array>
#include <cstddef>

namespace {

struct Reference {
    std::array<int16_t, 4098> firstChild{};
    std::array<int16_t, 4098> nextSibling{};
    std::array<int16_t, 4098> suffix{};
    int rootSize = 2;
    int clear = 4;
    int end = 5;
    int next = 6;
    int width = 3;
    int maxCode = 7;
    int prefix = -1;
    uint32_t bits = 0;
    int bitCount = 0;
    std::vector<uint8_t> block;
    std::vector<uint8_t> out;

    void reset() {
        firstChild.fill(-1);
        nextSibling.fill(-1);
        for (int i = 0; i < (1 << rootSize); ++i) suffix[i] = static_cast<int16_t>(i);
        clear = 1 << rootSize;
        end = clear + 1;
        next = clear + 2;
        width = rootSize + 1;
    }
    void putByte(uint8_t byte) {
        block.push_back(byte);
        if (block.size() == 252) flushBlock();
    }
    void flushBlock() {
        // A length byte of 0 would end the image data, so an empty block is not written.
        if (block.empty()) return;
        out.push_back(static_cast<uint8_t>(block.size()));
        out.insert(out.end(), block.begin(), block.end());
        block.clear();
    }
    void putCode(int code) {
        bits |= static_cast<uint32_t>(code) << bitCount;
        bitCount += width;
        while (bitCount >= 8) {
            putByte(static_cast<uint8_t>(bits));
            bits >>= 8;
            bitCount -= 8;
        }
    }
    void pixel(int c) {
        if (prefix < 0) {
            prefix = c;
            putCode(clear);
            return;
        }
        int last = -1;
        for (int k = firstChild[prefix]; k != -1; k = nextSibling[k]) {
            if (suffix[k] == c) {
                prefix = k;
                return;
            }
            last = k;
        }
        (last == -1 ? firstChild[prefix] : nextSibling[last]) = static_cast<int16_t>(next);
        suffix[next] = static_cast<int16_t>(c);
        ++next;
        putCode(prefix);
        prefix = c;
        // The width grows once an entry exists that needs it: from 3 to 4 bits when next reaches
        // 9, entry 8 being the first beyond 7. When next reaches 4097 a clear code goes out, still
        // 12 bits wide, before reset narrows the width.
        if (next > maxCode + 1) {
            if (next <= 4095) {
                ++width;
            } else {
                putCode(clear);
                reset();
            }
            maxCode = (1 << width) - 1;
        }
    }
};

}  // namespace

std::vector<uint8_t> referenceLzwData(const std::vector<std::vector<uint8_t>>& rows, int rootSize,
                                      bool reverse) {
    Reference r;
    r.rootSize = rootSize;
    r.reset();
    r.maxCode = (1 << r.width) - 1;
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) r.pixel(reverse ? row[row.size() - 1 - i] : row[i]);
    }
    r.putCode(r.prefix < 0 ? r.clear : r.prefix);
    r.putCode(r.end);
    // Eight zero bits push out the up to 7 still waiting: with 3 waiting, one byte leaves and 3
    // zeros stay behind.
    r.width = 8;
    r.putCode(0);
    r.flushBlock();
    r.out.push_back(0x00);
    r.out.push_back(';');
    return r.out;
}
