// The gallery: the pairs BASE.png + BASE.001 in the output folder, newest
// first. Only what is listed here can be fetched from the page, and only
// names of plain characters (letters, digits, '.', '_', '-') are listed:
// a name never needs escaping in a URL or in JSON, and no name can reach
// out of the folder. Entries are regular files directly in the folder;
// symbolic links are not followed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct GalleryEntry {
    std::string name;        // BASE, without the folder
    int64_t time = 0;        // seconds since 1970: when the PNG was written
    int width = 0, lines = 0;
    int ioc = 0;             // the fax picture file's modul
    double linesPerMinute = 0;  // 0: not known (received before this run)
    int64_t pngBytes = 0, faxBytes = 0;
    bool operator==(const GalleryEntry&) const = default;
};

// A name the gallery may list.
bool plainName(std::string_view name);

// Lists the folder; remembers what it read of each file (by name, size and
// time) so that listing again reads only new files.
class GalleryFolder {
public:
    explicit GalleryFolder(std::string folder) : folder_(std::move(folder)) {}
    // Newest first, at most `limit` entries.
    std::vector<GalleryEntry> list(size_t limit);
    // What this run knows of a picture it received.
    void received(const std::string& name, double linesPerMinute) { linesPerMinute_[name] = linesPerMinute; }
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    std::map<std::string, GalleryEntry> known_;
    std::map<std::string, double> linesPerMinute_;
};

// The width and height of a PNG from its header, false when it is not one.
bool pngSize(std::string_view head, int& width, int& height);
