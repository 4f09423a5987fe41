// The key codes torva's dialogs act on. An extended key counts as 256 plus
// its scan code.
#pragma once

#include "text_console.h"

enum KeyCode : int {
    keyBackspace = 8,
    keyEnter = 13,
    keyEscape = 27,
    keyUp = 256 + 72,
    keyPageUp = 256 + 73,
    keyLeft = 256 + 75,
    keyRight = 256 + 77,
    keyDown = 256 + 80,
    keyPageDown = 256 + 81,
};

// Waits for a key; an extended key (0, then its scan code) comes back as one code.
inline int readExtendedKey(TextConsole& console) {
    const int code = console.readKey();
    return code == 0 ? 256 + console.readKey() : code;
}

// A lower-case letter a..z as upper case, every other code unchanged.
inline int upperCaseKey(int code) { return code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code; }
