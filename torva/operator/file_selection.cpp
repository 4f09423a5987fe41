// The D command and the file panel.
#include "file_selection.h"

#include <cstdio>

#include "browse_list.h"
#include "cp437.h"
#include "display_text.h"
#include "dos_drive.h"
#include "dos_prompt.h"
#include "file_browser.h"
#include "text_windows.h"

namespace {

constexpr int kBrowserLeft = 12, kBrowserTop = 10, kBrowserRight = 68, kBrowserBottom = 21;
// The browser's title held the current directory in 39 characters; longer
// directories are shown shortened instead of ending the selection.
constexpr size_t kTitleLimit = 39;
constexpr int kPanelTextColumn = 3, kPanelTextEnd = 64;  // panel columns written, inside the frame

// Writes one line of the panel and blanks the rest of its row, so that a
// shorter description leaves nothing of a longer earlier one.
void writePanelLine(TextConsole& console, int row, const std::string& text) {
    console.moveTo(kPanelTextColumn, row);
    console.writeText("%s", text.c_str());
    for (int column = kPanelTextColumn + static_cast<int>(characterCount(text)); column <= kPanelTextEnd;
         ++column) {
        console.writeChar(' ');
    }
}

const char* pixelModeText(PixelMode mode) {
    switch (mode) {
        case pixelModeBlackWhite:
            return "schwarz/weiß  ";
        case pixelMode16Greys:
            return "16 Graustufen ";
        case pixelMode64Greys:
            return "64 Graustufen ";
    }
    return "";
}

// The listing loop of the browser box: returns true with the chosen file's
// name, false when the selection ends without a choice.
bool browseForFile(TorvaSession& session, const std::string& pattern, std::string& chosen) {
    WindowStack& windows = session.windows;
    BrowseList list;
    for (;;) {
        std::string directory;
        if (!currentDosDirectory(directory)) {
            windows.closeWindow();
            windows.showMessage(messageDiskError);
            return false;
        }
        windows.reframeWindow(shortenedDirectory(sanitizeOutsideText(directory), kTitleLimit).c_str());
        list.freeBrowseList();
        if (buildBrowseList(list, pattern) == 0) {
            windows.closeWindow();
            windows.showMessage(messageNoFilesFound);
            return false;
        }
        const BrowseEntry* entry =
            browseEntries(session.console, list, kBrowserLeft, kBrowserTop, kBrowserRight, kBrowserBottom);
        if (entry == nullptr) {
            windows.closeWindow();
            return false;
        }
        switch (entry->kind) {
            case EntryKind::directory:
                enterDirectory(entry->name);
                break;
            case EntryKind::drive:
                break;  // A: is the only drive and already current
            case EntryKind::file:
                chosen = entry->name;
                windows.closeWindow();
                return true;
        }
    }
}

}  // namespace

void describePictureFile(TextConsole& console, const std::string& name, const FaxFileInfo& info) {
    console.setWindow(kFilePanelLeft, kFilePanelTop, kFilePanelRight, kFilePanelBottom);
    console.setAttribute(kBoxAttribute);
    char line[128];
    std::snprintf(line, sizeof line, "Datei : %s", shownName(name, 12).c_str());
    writePanelLine(console, 2, line);
    std::snprintf(line, sizeof line, "%u * %u Pkte, Modul %u, %s", static_cast<unsigned>(info.pixelsPerLine),
                  static_cast<unsigned>(info.lineCount), static_cast<unsigned>(info.modul),
                  pixelModeText(info.pixelMode));
    writePanelLine(console, 3, line);
    std::snprintf(line, sizeof line, "Dateiformat Vers. %s", info.version33 ? "3.3" : "2.5");
    writePanelLine(console, 4, line);
    std::snprintf(line, sizeof line, "Orientierung %s, von %s nach %s, von %s nach %s",
                  info.horizontal ? "hor" : "vert", info.rightToLeft ? "rechts" : "links",
                  info.rightToLeft ? "links" : "rechts", info.bottomToTop ? "unten" : "oben",
                  info.bottomToTop ? "oben" : "unten");
    writePanelLine(console, 5, line);
    console.setWindow(1, 1, TextConsole::kColumns, TextConsole::kRows);
}

void selectPictureFile(TorvaSession& session) {
    WindowStack& windows = session.windows;
    TextConsole& console = session.console;
    windows.openWindow(6, 11, 74, 13, "Name angeben : [Disk:] [Pfad] [Name.ext]");
    console.moveTo(2, 2);
    console.writeText("Datei : ");
    // Typed codes are code page 437; the file system speaks UTF-8.
    const PromptRequest request = parsePrompt(cp437ToUtf8(windows.readLine(48)));

    // A: is the only drive: another drive letter is ignored, as DOS ignores an invalid drive.
    changeDirectory(request.directory);
    windows.closeWindow();
    windows.openWindow(kBrowserLeft, kBrowserTop, kBrowserRight, kBrowserBottom, nullptr);

    std::string chosen;
    if (!browseForFile(session, request.pattern, chosen)) return;

    // The earlier picture is given up whatever the new choice brings.
    session.pictureFile.close();
    session.pictureFileName = chosen;
    FaxFileInfo info;
    FaxFile file;
    int result = openFaxFile(chosen, info, file);
    // A file whose line records cannot be reached is reported as such, not
    // with the text of the memory shortage that shares its number.
    if (result == kFaxCannotPosition) result = messageFileStartMissing;
    session.currentPictureFile = result;
    if (result < 0) {
        windows.showMessage(result);
        return;
    }
    session.pictureFile = std::move(file);
    session.pictureInfo = info;
    describePictureFile(console, chosen, info);
}
