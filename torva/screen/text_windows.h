// Framed boxes over the main screen, the message line and line input.
//
// The open boxes form a stack; each remembers the cells it covers and gives
// them back when it is closed, so a dialog leaves no trace. Every dialog of
// torva (and the transmission boxes) goes through this one stack.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "text_console.h"

// The attributes of torva's screens: the main screen, every box, the field
// being edited or the entry chosen, and messages.
inline constexpr uint8_t kMainScreenAttribute = 31;
inline constexpr uint8_t kBoxAttribute = 112;
inline constexpr uint8_t kHighlightAttribute = 15;
inline constexpr uint8_t kMessageAttribute = 78;

// The result codes the transmitter turns into messages.
enum MessageCode : int {
    messageDiskError = -1,       // "Fehler beim Disk-Zugriff"
    messageNoFaxFile = -2,       // "keine gültige Fax-Datei"
    messageNoMemory = -3,        // "nicht genügend freier Speicher"
    messageFileStartMissing = -4,  // "Dateianfang unauffindbar"
    messageNoFilesFound = -5,    // "keine Dateien gefunden"
    messageChooseFileFirst = -6,  // "zuerst Datei anwählen !"
};

class WindowStack {
public:
    explicit WindowStack(TextConsole& console);

    // Draws a frame in the current attribute; leaves the rectangle as the active window.
    void drawFrame(int left, int top, int right, int bottom, const char* title);
    // Opens a box (attribute 112) over the screen, saving what lies under it.
    void openWindow(int left, int top, int right, int bottom, const char* title);
    // Clears the top box and draws its frame again with a new title.
    void reframeWindow(const char* title);
    // Removes the top box and restores what lay under it; nothing on an empty stack.
    void closeWindow();
    // Closes every open box (leaving the program).
    void closeAll();
    size_t depth() const;

    // Shows the text of a MessageCode on the message line and waits for one key.
    void showMessage(int code);
    // Takes one line of input at the cursor; valid until the next call.
    const std::string& readLine(int width);

    TextConsole& console() { return console_; }

private:
    struct TextWindow {
        int16_t left, right, top, bottom;
        std::vector<uint8_t> savedCells;
    };
    TextConsole& console_;
    std::vector<TextWindow> windows_;
    std::string lineBuffer_;   // every code typed, a 0 code included
    std::string visibleLine_;  // what callers see: the codes before the first 0
};
