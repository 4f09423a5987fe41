// Building the browse list from the drives and the current directory.
#include "browse_list.h"

#include <cstdio>

#include "dos_drive.h"
#include "dos_prompt.h"

const BrowseEntry& BrowseList::appendEntry(std::string name, EntryKind kind) {
    entries_.push_back({std::move(name), kind, count()});
    return entries_.back();
}

const BrowseEntry* BrowseList::entryAt(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return &entries_[static_cast<size_t>(index)];
}

int buildBrowseList(BrowseList& list, std::string_view pattern) {
    for (int drive = 0; drive < kDriveCount; ++drive) {
        char name[3];
        std::snprintf(name, sizeof name, "%c:", 'A' + drive);
        list.appendEntry(name, EntryKind::drive);
    }
    std::vector<DirectoryItem> items;
    if (readCurrentDirectory(items)) {
        for (const DirectoryItem& item : items) {
            if (item.directory) list.appendEntry(item.name, EntryKind::directory);
        }
        for (const DirectoryItem& item : items) {
            if (!item.directory && matchesPattern(item.name, pattern)) list.appendEntry(item.name, EntryKind::file);
        }
    }
    return list.count();
}
