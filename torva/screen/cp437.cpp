// Code page 437 <-> Unicode, UTF-8 decoding and the sanitizing of outside text.
#include "cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The glyph of every code as the PC's character generator draws it.
constexpr std::array<char32_t, 256> kGlyphs = {
    U' ',    U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'\u2302',
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

using ReverseEntry = std::pair<char32_t, uint8_t>;

// Characters that look like a code's glyph and are typed or written for it:
// the PC's 225 serves as German sharp s and Greek beta alike.
constexpr std::array<ReverseEntry, 4> kAliases = {{
    {U'\u03B2', 225},  // beta
    {U'\u03BC', 230},  // micro as Greek mu
    {U'\u2126', 234},  // ohm sign
    {U'\u2205', 237},  // empty set
}};

// Glyphs 1..31, 127 and 128..255 with their codes, sorted for binary search.
constexpr auto kReverse = [] {
    std::array<ReverseEntry, 31 + 1 + 128 + kAliases.size()> table{};
    size_t n = 0;
    for (int code = 1; code < 256; ++code) {
        if (code >= 32 && code < 127) continue;
        table[n++] = {kGlyphs[code], static_cast<uint8_t>(code)};
    }
    for (const auto& alias : kAliases) table[n++] = alias;
    std::sort(table.begin(), table.end());
    return table;
}();

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

char32_t cp437ToUnicode(uint8_t code) { return kGlyphs[code]; }

int unicodeToCp437(char32_t character) {
    if (character < 0x80) return static_cast<int>(character);
    auto it = std::lower_bound(kReverse.begin(), kReverse.end(), ReverseEntry{character, 0});
    if (it != kReverse.end() && it->first == character) return it->second;
    return -1;
}

size_t decodeUtf8(std::string_view text, char32_t& character) {
    if (text.empty()) return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        character = lead;
        return 1;
    }
    size_t length;
    char32_t c;
    char32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!isContinuation(byte)) return 0;
        c = (c << 6) | (byte & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    character = c;
    return length;
}

std::string utf8ToCp437(std::string_view utf8) {
    std::string codes;
    codes.reserve(utf8.size());
    while (!utf8.empty()) {
        char32_t c;
        size_t used = decodeUtf8(utf8, c);
        if (used == 0) {
            codes += utf8[0];
            used = 1;
        } else {
            const int code = unicodeToCp437(c);
            codes += static_cast<char>(code < 0 ? kCp437Replacement : code);
        }
        utf8.remove_prefix(used);
    }
    return codes;
}

std::string cp437ToUtf8(std::string_view codes) {
    std::string utf8;
    utf8.reserve(codes.size());
    for (char byte : codes) {
        const auto code = static_cast<uint8_t>(byte);
        if (code == 0) break;
        // Codes below 128 are the characters themselves; only the glyph
        // table's blank for 0 and the control pictures are screen-only.
        appendUtf8(utf8, code < 0x80 ? char32_t{code} : kGlyphs[code]);
    }
    return utf8;
}

std::string sanitizeOutsideText(std::string_view bytes) {
    std::string shown;
    shown.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t c = 0;
        size_t used = decodeUtf8(bytes, c);
        const int code = used == 0 ? -1 : unicodeToCp437(c);
        // A code below 32 or 127 is a control code when written (bell,
        // backspace, line feed, carriage return among them).
        if (code < 32 || code == 127) {
            shown += static_cast<char>(kCp437Replacement);
        } else {
            appendUtf8(shown, c);
        }
        bytes.remove_prefix(used == 0 ? 1 : used);
    }
    return shown;
}
