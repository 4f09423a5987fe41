#include "picture_format.h"

#include <cstring>

namespace {
bool startsWith(std::span<const uint8_t> start, const char* signature, size_t at = 0) {
    const size_t length = std::strlen(signature);
    return start.size() >= at + length && std::memcmp(start.data() + at, signature, length) == 0;
}

// Formats kavrel does not read, so that it can say which one it met.
const char* otherFormat(std::span<const uint8_t> start) {
    if (startsWith(start, "GIF8")) return "GIF";  // a version other than 87a and 89a
    if (startsWith(start, "BM")) return "BMP";
    if (startsWith(start, "II*") || startsWith(start, "MM")) {
        if (start.size() >= 4 && (start[2] == 42 || start[3] == 42)) return "TIFF";
    }
    if (start.size() >= 2 && start[0] == 'P' && start[1] >= '1' && start[1] <= '7') return "netpbm";
    if (startsWith(start, "PIXMORE-FAX")) return "fax picture";
    if (start.size() >= 8 && startsWith(start, "ftyp", 4)) return "HEIF/AVIF";
    return nullptr;
}
}  // namespace

PictureFormat pictureFormat(std::span<const uint8_t> start) {
    if (startsWith(start, "GIF87a") || startsWith(start, "GIF89a")) return PictureFormat::gif;
    if (startsWith(start, "\x89PNG\r\n\x1a\n")) return PictureFormat::png;
    if (startsWith(start, "\xff\xd8\xff")) return PictureFormat::jpeg;
    if (startsWith(start, "RIFF") && startsWith(start, "WEBP", 8)) return PictureFormat::webp;
    return otherFormat(start) ? PictureFormat::otherPicture : PictureFormat::notAPicture;
}

const char* formatName(std::span<const uint8_t> start) {
    switch (pictureFormat(start)) {
        case PictureFormat::gif: return "GIF";
        case PictureFormat::png: return "PNG";
        case PictureFormat::jpeg: return "JPEG";
        case PictureFormat::webp: return "WebP";
        case PictureFormat::otherPicture: return otherFormat(start);
        case PictureFormat::notAPicture: break;
    }
    return "unknown";
}
