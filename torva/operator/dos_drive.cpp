// Drive A: on Linux: changing and reading the current directory, listing it.
#include "dos_drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "display_text.h"
#include "dos_characters.h"

namespace {

bool equalWithoutCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};
using DirectoryHandle = std::unique_ptr<DIR, DirectoryCloser>;

bool isDirectory(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The component as it exists in `parent`: its own spelling when that is a
// directory, else the first directory whose name differs only in case.
std::string resolveComponent(const std::string& parent, std::string_view component) {
    const std::string direct = parent + std::string(component);
    if (component == "." || component == ".." || isDirectory(direct)) return direct;
    DirectoryHandle directory(opendir(parent.empty() ? "." : parent.c_str()));
    if (directory) {
        while (const dirent* entry = readdir(directory.get())) {
            const std::string candidate = parent + entry->d_name;
            if (equalWithoutCase(entry->d_name, component) && isDirectory(candidate)) return candidate;
        }
    }
    return direct;
}

}  // namespace

bool changeDirectory(std::string_view directory) {
    if (directory.empty()) return false;
    std::string path;
    size_t at = 0;
    if (isSeparator(directory.front())) {
        path = "/";
        at = 1;
    }
    while (at < directory.size()) {
        size_t end = at;
        while (end < directory.size() && !isSeparator(directory[end])) ++end;
        if (end > at) path = resolveComponent(path, directory.substr(at, end - at)) + '/';
        at = end + 1;
    }
    return !path.empty() && chdir(path.c_str()) == 0;
}

bool enterDirectory(const std::string& name) { return chdir(name.c_str()) == 0; }

bool currentDosDirectory(std::string& path) {
    std::unique_ptr<char, decltype(&free)> working(getcwd(nullptr, 0), &free);
    if (!working || working.get()[0] != '/') return false;
    path = "A:\\";
    for (const char* c = working.get() + 1; *c != '\0'; ++c) path += *c == '/' ? '\\' : *c;
    return true;
}

std::string shortenedDirectory(std::string_view dosPath, size_t limit) {
    if (characterCount(dosPath) <= limit) return std::string(dosPath);
    const std::string_view mark = "A:\\...";
    if (limit <= mark.size()) return std::string(firstCharacters(dosPath, limit));
    std::string_view tail = lastCharacters(dosPath, limit - mark.size());
    // Start the tail at a directory boundary when one lies inside it.
    const size_t boundary = tail.find('\\');
    if (boundary != std::string_view::npos && boundary + 1 < tail.size()) tail.remove_prefix(boundary);
    return std::string(mark) + std::string(tail);
}

bool readCurrentDirectory(std::vector<DirectoryItem>& items) {
    items.clear();
    DirectoryHandle directory(opendir("."));
    if (!directory) return false;
    std::string working;
    const bool atRoot = currentDosDirectory(working) && working == "A:\\";
    while (const dirent* entry = readdir(directory.get())) {
        const std::string_view name = entry->d_name;
        const bool dotEntry = name == "." || name == "..";
        if (dotEntry ? atRoot : name.front() == '.') continue;
        struct stat status;
        if (fstatat(dirfd(directory.get()), entry->d_name, &status, 0) != 0) continue;
        // Only directories and ordinary files: a pipe or a device is no picture
        // and could block the program when it is opened.
        if (S_ISDIR(status.st_mode)) {
            items.push_back({std::string(name), true});
        } else if (S_ISREG(status.st_mode)) {
            items.push_back({std::string(name), false});
        }
    }
    std::sort(items.begin(), items.end(), [](const DirectoryItem& a, const DirectoryItem& b) {
        const bool aDots = a.name == "." || a.name == "..", bDots = b.name == "." || b.name == "..";
        if (aDots != bDots) return aDots;
        const auto less = [](char x, char y) { return lowerAscii(x) < lowerAscii(y); };
        if (std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(), less)) {
            return true;
        }
        if (std::lexicographical_compare(b.name.begin(), b.name.end(), a.name.begin(), a.name.end(), less)) {
            return false;
        }
        return a.name < b.name;
    });
    return true;
}
