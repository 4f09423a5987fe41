// writeText's formatting: numbers go through the C library's snprintf with
// the conversion as written; texts are converted to code page 437 first so
// that their widths count screen cells, not UTF-8 bytes.
#include "text_format.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "cp437.h"

namespace {

constexpr int kMaxWidth = 80 * 25;

// Reads a width or precision: digits or "*" (an int argument).
int readCount(const char*& p, va_list& args, bool& negative) {
    negative = false;
    if (*p == '*') {
        ++p;
        int value = va_arg(args, int);
        if (value < 0) {
            negative = true;
            value = value == INT_MIN ? kMaxWidth : -value;  // INT_MIN has no positive twin
        }
        return std::min(value, kMaxWidth);
    }
    int value = 0;
    while (*p >= '0' && *p <= '9') value = std::min(value * 10 + (*p++ - '0'), kMaxWidth);
    return value;
}

void pad(std::string& out, std::string_view codes, int width, bool leftAligned) {
    const size_t fill = static_cast<size_t>(width) > codes.size() ? width - codes.size() : 0;
    if (!leftAligned) out.append(fill, ' ');
    out.append(codes);
    if (leftAligned) out.append(fill, ' ');
}

template <typename Number>
void appendNumber(std::string& out, const std::string& conversion, Number value) {
    char small[64];
    const int length = std::snprintf(small, sizeof small, conversion.c_str(), value);
    if (length < 0) return;
    if (static_cast<size_t>(length) < sizeof small) {
        out.append(small, length);
        return;
    }
    std::string large(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(large.data(), large.size(), conversion.c_str(), value);
    out.append(large.data(), length);
}

}  // namespace

std::string formatCp437(const char* format, va_list args) {
    va_list ap;
    va_copy(ap, args);
    std::string out;
    const char* p = format != nullptr ? format : "";
    while (*p != '\0') {
        if (*p != '%') {
            const char* end = std::strchr(p, '%');
            if (end == nullptr) end = p + std::strlen(p);
            out += utf8ToCp437(std::string_view(p, end - p));
            p = end;
            continue;
        }
        const char* start = p++;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        std::string flags;
        while (*p != '\0' && std::strchr("-0+ #", *p) != nullptr) flags += *p++;
        bool negative;
        int width = readCount(p, ap, negative);
        if (negative) flags += '-';
        int precision = -1;
        if (*p == '.') {
            ++p;
            precision = readCount(p, ap, negative);
            if (negative) precision = -1;  // a negative precision counts as none
        }
        int longs = 0;
        while (*p == 'h') ++p;  // short arguments arrive promoted to int
        while (*p == 'l' && longs < 2) ++longs, ++p;
        const bool leftAligned = flags.find('-') != std::string::npos;
        std::string conversion = "%" + flags;
        if (width > 0) conversion += std::to_string(width);
        if (precision >= 0) conversion += "." + std::to_string(precision);
        conversion += "ll";
        switch (*p) {
        case 'd':
        case 'i': {
            long long value = longs == 2 ? va_arg(ap, long long)
                            : longs == 1 ? va_arg(ap, long) : va_arg(ap, int);
            appendNumber(out, conversion + *p, value);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            unsigned long long value = longs == 2 ? va_arg(ap, unsigned long long)
                                     : longs == 1 ? va_arg(ap, unsigned long)
                                                  : va_arg(ap, unsigned int);
            appendNumber(out, conversion + *p, value);
            break;
        }
        case 'c': {
            const char code = static_cast<char>(va_arg(ap, int));
            pad(out, std::string_view(&code, 1), width, leftAligned);
            break;
        }
        case 's': {
            const char* text = va_arg(ap, const char*);
            std::string codes = utf8ToCp437(text != nullptr ? text : "(null)");
            if (precision >= 0 && codes.size() > static_cast<size_t>(precision)) codes.resize(precision);
            pad(out, codes, width, leftAligned);
            break;
        }
        default:
            // Not a conversion this console knows: shown as written.
            out += utf8ToCp437(std::string_view(start, p - start + (*p != '\0')));
            break;
        }
        if (*p != '\0') ++p;
    }
    va_end(ap);
    return out;
}
