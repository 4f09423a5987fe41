// TerminalBackend: shows a TextConsole on the Linux terminal (ncursesw) and
// supplies its keys.
//
// Cells are drawn with their code page 437 glyphs in Unicode, in the 16
// foreground and 8 background colours of their attribute (bright colours
// through a 16-colour terminal, else bold); the cursor stands where the
// console's cursor is. The screen is redrawn whenever the console changed
// and a key is asked for (readKey, keyWaiting), the machine is about to wait
// (showScreen) or refresh() is called, and in full after the terminal was
// resized. A terminal smaller than 80 x 25
// shows a request to enlarge it instead; keys are read only once it is large
// enough, but a key test (keyWaiting) counts a key typed meanwhile, so that
// a transmission can always be stopped.
//
// Keys become the PC's codes: Enter 13, Backspace 8 (whatever the terminal
// sends for it), Esc 27, typed characters from UTF-8 to code page 437, and
// the cursor block and function keys as an extended key, 0 then the scan
// code (Up 72, PgUp 73, Left 75, Right 77, Down 80, PgDn 81, Home 71, End 79,
// Ins 82, Del 83, F1..F10 59..68). Alt with a letter or a digit, which the
// terminal sends as Esc and the character, is the PC's extended key as well
// (Alt+D 0 then 32, Alt+X 0 then 45, Alt+1..Alt+0 120..129); an Esc with a
// sequence that has no code here is no key, and only a lone Esc is Esc:
// one that nothing follows within a quarter of a second, so that a key
// whose sequence comes split over a slow remote link is still that key.
//
// The terminal is restored by stop() or the destructor, and on every other
// way out through the program's cleanup path (signals, an escaping
// exception): the backend is handed the function that registers an action
// with that path, and start() registers one that is safe in a signal
// handler. While the screen is up, standard error is held as its log
// (held_standard_error.h) and written out when the terminal is given back,
// on every way out. One backend at a time: ncurses has one screen per process.
// Install the cleanup path's signal handlers before start(), so that it,
// not ncurses, answers SIGINT and SIGTERM. In the program:
//
//     TextConsole console;
//     TerminalBackend terminal(console, addCleanup);
//     if (PlatformStatus started = terminal.start(); !started.ok()) ... started.text
//     console.setKeySource(&terminal);
#pragma once

#include <cstdint>
#include <deque>

#include "key_source.h"
#include "platform_status.h"
#include "text_console.h"

class TerminalBackend final : public KeySource {
public:
    // Registers an action with the cleanup path (addCleanup of the program).
    using RegisterRestore = void (*)(void (*action)());

    TerminalBackend(const TextConsole& console, RegisterRestore registerRestore);
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    // Takes over the terminal: standard input and output when both are the
    // terminal, else the controlling terminal (/dev/tty), so that standard
    // output can carry a WAV stream while the screen is shown. A failure's
    // text is English, like torva's other messages on standard error:
    // ENOTTY when there is no terminal (neither standard input and output
    // nor /dev/tty), EINVAL when the terminal type is unknown or cannot be
    // set up, EBUSY when another backend holds the terminal.
    PlatformStatus start();
    // Gives the terminal back as it was; start() may be called again.
    void stop();
    // Draws the console now if it changed since the last drawing.
    void refresh();

    int readKey() override;
    bool keyWaiting() override;
    void bell() override;
    void showScreen() override { refresh(); }

private:
    // Reads one key from the terminal into pending_; false when none came
    // (only possible when not blocking).
    bool fetchKey(bool blocking);
    void queueKey(int curses, bool isFunctionKey);
    // After an Esc: the Esc key, Alt with a key, or a sequence without a
    // code; queued only when it counts.
    void queueEscape(bool counts);
    void handleResize();
    bool largeEnough() const;
    void draw();
    void drawEnlargeRequest();
    void setUpColours();

    const TextConsole& console_;
    RegisterRestore registerRestore_;
    std::deque<int> pending_;
    bool active_ = false;
    bool drawnOnce_ = false;
    uint64_t drawnChange_ = 0;
    int colourScheme_ = 0;
};
