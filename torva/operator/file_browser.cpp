// The browser's display and keys. Only the cells that change are drawn
// again; a scroll by one row moves the cells of the box instead of drawing
// all 40, as on the PC's slow screen.
#include "file_browser.h"

#include <string>
#include <vector>

#include "display_text.h"
#include "key_codes.h"
#include "text_windows.h"

namespace {

constexpr int kCells = 40, kCellsPerRow = 4, kCellStride = 14;

constexpr size_t kDirectoryField = 10, kNameField = 12;

class BrowserView {
public:
    // Directories and files are shown under names that tell them apart
    // within the listing: each kind by itself, as a directory's cell shows
    // ".\\" before its name.
    BrowserView(TextConsole& console, const BrowseList& list) : console_(console), list_(list) {
        std::vector<std::string> directories, files;
        for (int index = 0; index < list.count(); ++index) {
            const BrowseEntry& entry = *list.entryAt(index);
            if (entry.kind == EntryKind::directory) directories.push_back(entry.name);
            if (entry.kind == EntryKind::file) files.push_back(entry.name);
        }
        std::vector<std::string> directoryNames = distinctShownNames(directories, kDirectoryField);
        std::vector<std::string> fileNames = distinctShownNames(files, kNameField);
        size_t directory = 0, file = 0;
        for (int index = 0; index < list.count(); ++index) {
            const BrowseEntry& entry = *list.entryAt(index);
            switch (entry.kind) {
                case EntryKind::directory: shown_.push_back(std::move(directoryNames[directory++])); break;
                case EntryKind::file: shown_.push_back(std::move(fileNames[file++])); break;
                case EntryKind::drive: shown_.push_back(shownName(entry.name, kNameField)); break;
            }
        }
    }

    // Cell k shows entry first + k; the entry `current` is highlighted.
    void drawCell(int k, int first, int current) {
        const int index = first + k;
        console_.setAttribute(index == current ? kHighlightAttribute : kBoxAttribute);
        console_.moveTo((k % kCellsPerRow) * kCellStride + 2, k / kCellsPerRow + 2);
        const BrowseEntry* entry = list_.entryAt(index);
        if (entry == nullptr) {
            console_.writeText("%12s", "");
        } else if (entry->kind == EntryKind::directory) {
            console_.writeText(".\\%-10s", shown_[static_cast<size_t>(index)].c_str());
        } else {
            console_.writeText("%-12s", shown_[static_cast<size_t>(index)].c_str());
        }
    }
    void drawCells(int from, int to, int first, int current) {
        for (int k = from; k < to; ++k) drawCell(k, first, current);
    }

private:
    TextConsole& console_;
    const BrowseList& list_;
    std::vector<std::string> shown_;  // by index
};

}  // namespace

const BrowseEntry* browseEntries(TextConsole& console, const BrowseList& list, int left, int top,
                                 int right, int bottom) {
    const int count = list.count();
    BrowserView view(console, list);
    int current = 0, first = 0;
    view.drawCells(0, kCells, first, current);
    for (;;) {
        const int key = readExtendedKey(console);
        const int previousCurrent = current, previousFirst = first;
        switch (key) {
            case keyEnter:
                return list.entryAt(current);
            case keyEscape:
                return nullptr;
            case keyUp:
                current = current < 4 ? 0 : current - 4;
                break;
            case keyDown:
                current = current < count - 4 ? current + 4 : count - 1;
                break;
            case keyLeft:
                if (current > 0) --current;
                break;
            case keyRight:
                if (current < count - 1) ++current;
                break;
            case keyPageUp:
                if (first >= kCells) {
                    first -= kCells;
                    current -= kCells;
                } else {
                    first = current = 0;
                }
                break;
            case keyPageDown:
                if (first < count - kCells) {
                    first += kCells;
                    current += kCells;
                }
                if (current >= count) current = count - 1;
                break;
            default:
                break;
        }
        if (current < 0) current = 0;  // only an empty list could take it below
        if (current >= first + kCells) first += kCellsPerRow;
        if (current < first) first -= kCellsPerRow;

        if (current != previousCurrent) view.drawCell(previousCurrent - previousFirst, previousFirst, -1);
        if (first == previousFirst + kCellsPerRow) {
            console.moveCells(left + 1, top + 2, right - 1, bottom - 1, left + 1, top + 1);
            view.drawCells(kCells - kCellsPerRow, kCells, first, current);
        } else if (first == previousFirst - kCellsPerRow) {
            console.moveCells(left + 1, top + 1, right - 1, bottom - 2, left + 1, top + 2);
            view.drawCells(0, kCellsPerRow, first, current);
        } else if (first != previousFirst) {
            view.drawCells(0, kCells, first, current);
        } else if (current != previousCurrent) {
            view.drawCell(current - first, first, current);
        }
    }
}

