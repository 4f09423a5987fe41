#include "update_messages.h"

#include <cmath>
#include <cstdio>

namespace {

// A number as JSON: finite, to a tenth.
std::string number(double value) {
    if (!std::isfinite(value)) value = 0;
    char text[40];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string event(const char* kind, const std::string& json) {
    return std::string("event: ") + kind + "\ndata: " + json + "\n\n";
}

}  // namespace

std::string base64(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t group = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) text += kDigits[(group >> shift) & 63];
    }
    if (const size_t left = bytes.size() - i; left > 0) {
        const uint32_t group = uint32_t(bytes[i]) << 16 | (left > 1 ? uint32_t(bytes[i + 1]) << 8 : 0);
        text += kDigits[(group >> 18) & 63];
        text += kDigits[(group >> 12) & 63];
        text += left > 1 ? kDigits[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

const char* stageName(LiveStage stage) {
    switch (stage) {
        case LiveStage::waiting: return "waiting";
        case LiveStage::startTone: return "start tone";
        case LiveStage::phasing: return "phasing";
        case LiveStage::picture: return "picture";
        case LiveStage::stop: return "stop";
    }
    return "waiting";
}

std::string stateJson(const LiveState& s) {
    return std::string("{\"stage\":\"") + stageName(s.stage) + "\",\"ioc\":" + std::to_string(s.ioc) +
           ",\"lpm\":" + number(s.linesPerMinute) + ",\"tuning\":" + number(s.tuningOffset) +
           ",\"ppm\":" + number(s.clockPpm) + ",\"white\":" + number(s.white) + ",\"black\":" + number(s.black) +
           ",\"width\":" + std::to_string(s.width) + ",\"line\":" + std::to_string(s.line) +
           ",\"expected\":" + std::to_string(s.expectedLines) + "}";
}

// Names are plain (gallery.h): they go into JSON as they are.
std::string galleryJson(const std::vector<GalleryEntry>& entries) {
    std::string json = "[";
    for (const GalleryEntry& e : entries) {
        if (json.size() > 1) json += ',';
        json += "{\"name\":\"" + e.name + "\",\"time\":" + std::to_string(e.time) + ",\"ioc\":" + std::to_string(e.ioc) +
                ",\"lpm\":" + number(e.linesPerMinute) + ",\"width\":" + std::to_string(e.width) +
                ",\"lines\":" + std::to_string(e.lines) + ",\"pngBytes\":" + std::to_string(e.pngBytes) +
                ",\"faxBytes\":" + std::to_string(e.faxBytes) + "}";
    }
    return json + "]";
}

std::string updateEvents(const BoardUpdate& update, uint64_t pictureId) {
    std::string text;
    if (update.picture)
        text += event("picture", "{\"id\":" + std::to_string(update.picture->id) + ",\"width\":" +
                                     std::to_string(update.picture->width) + ",\"lines\":" +
                                     std::to_string(update.picture->lines) + ",\"final\":" +
                                     (update.picture->final ? "true" : "false") + "}");
    if (update.state) text += event("state", stateJson(*update.state));
    if (update.lineCount > 0)
        text += event("lines", "{\"id\":" + std::to_string(pictureId) + ",\"first\":" + std::to_string(update.firstLine) +
                                   ",\"count\":" + std::to_string(update.lineCount) + ",\"width\":" +
                                   std::to_string(update.width) + ",\"greys\":\"" + base64(update.greys) + "\"}");
    if (update.spectrum)
        text += event("spectrum", "{\"low\":" + number(kBandLow) + ",\"high\":" + number(kBandHigh) + ",\"level\":" +
                                      number(update.spectrum->levelDb) + ",\"columns\":\"" +
                                      base64(update.spectrum->columns) + "\"}");
    if (update.gallery) text += event("gallery", galleryJson(*update.gallery));
    return text;
}
