#include "gallery.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "fax_header.h"

namespace fs = std::filesystem;

namespace {

uint32_t bigEndian32(std::string_view bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

// A regular file directly in the folder (a link is not one), with its size
// and modification time.
bool regularFile(const fs::path& path, int64_t& bytes, int64_t& time) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error || !fs::is_regular_file(status)) return false;
    bytes = int64_t(fs::file_size(path, error));
    if (error) return false;
    const auto written = fs::last_write_time(path, error);
    if (error) return false;
    time = std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::file_clock::to_sys(written).time_since_epoch())
               .count();
    return true;
}

std::string head(const fs::path& path, size_t bytes) {
    std::ifstream in(path, std::ios::binary);
    std::string text(bytes, '\0');
    in.read(text.data(), std::streamsize(bytes));
    text.resize(size_t(std::max<std::streamsize>(0, in.gcount())));
    return text;
}

}  // namespace

bool plainName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

bool pngSize(std::string_view head, int& width, int& height) {
    static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    if (head.size() < 24 || head.substr(0, 8) != kSignature || head.substr(12, 4) != "IHDR") return false;
    const uint32_t w = bigEndian32(head, 16), h = bigEndian32(head, 20);
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
    width = int(w);
    height = int(h);
    return true;
}

std::vector<GalleryEntry> GalleryFolder::list(size_t limit) {
    std::vector<GalleryEntry> entries;
    std::error_code error;
    const fs::path folder(folder_.empty() ? "." : folder_);
    std::map<std::string, GalleryEntry> seen;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string file = it->path().filename().string();
        if (file.size() <= 4 || file.compare(file.size() - 4, 4, ".png") != 0) continue;
        const std::string name = file.substr(0, file.size() - 4);
        if (!plainName(name)) continue;
        GalleryEntry entry;
        entry.name = name;
        int64_t faxTime = 0;
        if (!regularFile(folder / file, entry.pngBytes, entry.time) ||
            !regularFile(folder / (name + ".001"), entry.faxBytes, faxTime))
            continue;
        const auto was = known_.find(name);
        if (was != known_.end() && was->second.time == entry.time && was->second.pngBytes == entry.pngBytes &&
            was->second.faxBytes == entry.faxBytes) {
            entry = was->second;
        } else {
            if (!pngSize(head(folder / file, 24), entry.width, entry.lines)) continue;
            FaxFileInfo info;
            FaxFile fax;
            if (openFaxFile((folder / (name + ".001")).string(), info, fax) != 0) continue;
            entry.ioc = info.modul;
        }
        const auto rate = linesPerMinute_.find(name);
        entry.linesPerMinute = rate == linesPerMinute_.end() ? 0 : rate->second;
        seen[name] = entry;
        entries.push_back(entry);
    }
    known_ = std::move(seen);
    std::sort(entries.begin(), entries.end(), [](const GalleryEntry& a, const GalleryEntry& b) {
        return a.time != b.time ? a.time > b.time : a.name > b.name;
    });
    if (entries.size() > limit) entries.resize(limit);
    return entries;
}
