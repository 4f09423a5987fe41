// The list the file browser shows: the drives, then the subdirectories of
// the current directory, then the files that match the pattern.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class EntryKind : uint8_t { file = 0, directory = 1, drive = 2 };

struct BrowseEntry {
    std::string name;  // as the file system has it ("A:" for a drive)
    EntryKind kind = EntryKind::file;
    int index = 0;     // position in the list; for a drive also its number
};

class BrowseList {
public:
    // Adds an entry at the end, indexed with its position.
    const BrowseEntry& appendEntry(std::string name, EntryKind kind);
    // The entry at index, or none outside the list.
    const BrowseEntry* entryAt(int index) const;
    int count() const { return static_cast<int>(entries_.size()); }
    void freeBrowseList() { entries_.clear(); }

private:
    std::vector<BrowseEntry> entries_;
};

// Lists the drives, the subdirectories and the files matching pattern in
// the current directory into an empty list; returns the count (0 when the
// directory cannot be read and there were no drives).
int buildBrowseList(BrowseList& list, std::string_view pattern);
