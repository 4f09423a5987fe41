// The ncursesw terminal backend of torva's console.
//
// What the terminal needs back on a way out that is not stop() (a signal,
// an escaping exception) is prepared at start: the terminal modes as found,
// and the terminal's own sequences that end the full-screen mode. The
// cleanup action only writes those bytes and sets those modes, which is
// safe inside a signal handler.
#define NCURSES_NOMACROS
#include "terminal_backend.h"

#include <ncursesw/curses.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <cwchar>
#include <fcntl.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include "cp437.h"
#include "held_standard_error.h"

namespace {

// How long the rest of a key's sequence may take after its Esc before the
// Esc counts as the Esc key. A terminal sends a cursor key as Esc [ A in one
// write, but over a remote link (ssh over a slow or busy line) the bytes may
// arrive tens of milliseconds apart, and an arrow key read as Esc would leave
// the program from the main screen. ncurses waits 1000 ms by default, which
// makes a lone Esc feel sluggish; a quarter of a second covers the gaps of
// such links and still shows the Esc key's effect at once to the operator.
constexpr int kEscapeDelayMs = 250;

struct SavedTerminal {
    int inputFd;
    int outputFd;
    termios modes;
    bool haveModes;
    char reset[256];
    size_t resetLength;
};

SavedTerminal savedTerminal;
// True from start() until the terminal has been given back; whoever takes
// it back first (stop or the cleanup path) restores the terminal.
std::atomic<bool> terminalTaken{false};
// True while the restore action waits in the shutdown path; the path runs
// each action once, so a later start() registers it again.
std::atomic<bool> restoreRegistered{false};
SCREEN* cursesScreen = nullptr;
// The controlling terminal, opened when standard input or output is not it
// (standard output may carry the WAV stream of "--audio -").
std::FILE* ttyInput = nullptr;
std::FILE* ttyOutput = nullptr;

void restoreTerminalNow() {
    restoreRegistered.store(false);
    if (!terminalTaken.exchange(false)) return;
    for (size_t done = 0; done < savedTerminal.resetLength;) {
        const ssize_t n = write(savedTerminal.outputFd, savedTerminal.reset + done, savedTerminal.resetLength - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    if (savedTerminal.haveModes) tcsetattr(savedTerminal.inputFd, TCSANOW, &savedTerminal.modes);
    // The log comes after the screen, on the terminal as the shell has it.
    releaseStandardError();
}

void appendCapability(const char* name) {
    const char* sequence = tigetstr(name);
    if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1)) return;
    const size_t length = std::strlen(sequence);
    if (savedTerminal.resetLength + length > sizeof savedTerminal.reset) return;
    std::memcpy(savedTerminal.reset + savedTerminal.resetLength, sequence, length);
    savedTerminal.resetLength += length;
}

void prepareReset() {
    savedTerminal.resetLength = 0;
    appendCapability("sgr0");
    appendCapability("cnorm");
    appendCapability("rmkx");
    appendCapability("rmcup");
    const char* exitFullScreen = tigetstr("rmcup");
    const bool room = savedTerminal.resetLength + 2 <= sizeof savedTerminal.reset;
    if (room && (exitFullScreen == nullptr || exitFullScreen == reinterpret_cast<const char*>(-1))) {
        // Without a separate full-screen page the shell goes on below the picture.
        std::memcpy(savedTerminal.reset + savedTerminal.resetLength, "\r\n", 2);
        savedTerminal.resetLength += 2;
    }
}

void closeTerminal() {
    if (ttyInput != nullptr) std::fclose(ttyInput);
    if (ttyOutput != nullptr) std::fclose(ttyOutput);
    ttyInput = ttyOutput = nullptr;
}

// Standard input and output when both are the terminal, else the
// controlling terminal itself.
bool openTerminal() {
    savedTerminal.inputFd = STDIN_FILENO;
    savedTerminal.outputFd = STDOUT_FILENO;
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return true;
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    const int second = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    ttyOutput = fdopen(fd, "w");
    ttyInput = second >= 0 ? fdopen(second, "r") : nullptr;
    if (ttyOutput == nullptr || ttyInput == nullptr) {
        if (ttyOutput == nullptr) close(fd);
        if (ttyInput == nullptr && second >= 0) close(second);
        closeTerminal();
        return false;
    }
    savedTerminal.inputFd = second;
    savedTerminal.outputFd = fd;
    return true;
}

// The key that would stop torva (Ctrl-Z) becomes an ordinary key: a
// stopped torva would leave the transmitter keyed. Ctrl-C and Ctrl-\ still
// end it, through the shutdown path.
void disableSuspendKey() {
    termios modes;
    if (tcgetattr(savedTerminal.inputFd, &modes) != 0) return;
    modes.c_cc[VSUSP] = _POSIX_VDISABLE;
#ifdef VDSUSP
    modes.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
    tcsetattr(savedTerminal.inputFd, TCSANOW, &modes);
    def_prog_mode();
}

// The terminal speaks UTF-8 (the Linux terminal's encoding); the character
// type of the locale must say so for ncursesw to read and write it. Only
// LC_CTYPE is touched, so number formats elsewhere stay as they are.
void useUtf8Characters() {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

enum ColourScheme { monochrome, eightColours, sixteenColours };

// PC colour numbers (blue 1, green 2, cyan 3, red 4, magenta 5, brown 6,
// grey 7) to curses colour numbers.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// With eight colours the 64 combinations need pair 0 too: it is made grey
// on black, and black on black takes the pair number grey on black would have.
short eightColourPair(int foreground, int background) {
    const int n = background * 8 + (foreground & 7);
    return static_cast<short>(n == 7 ? 0 : n == 0 ? 7 : n);
}

short sixteenColourPair(int foreground, int background) {
    return static_cast<short>(1 + background * 16 + foreground);
}

// The PC's scan code of Alt with a typed character: the letters by their
// keys, the digits and - and = of the top row as 120 to 131; 0 for none.
int altScanCode(wint_t typed) {
    static constexpr const char* kLetterRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static constexpr int kRowStarts[] = {16, 30, 44};
    const wint_t lower = typed >= 'A' && typed <= 'Z' ? typed - 'A' + 'a' : typed;
    for (int row = 0; row < 3; ++row) {
        for (const char* letter = kLetterRows[row]; *letter != '\0'; ++letter) {
            if (lower == static_cast<wint_t>(*letter))
                return kRowStarts[row] + static_cast<int>(letter - kLetterRows[row]);
        }
    }
    if (typed >= '1' && typed <= '9') return 120 + static_cast<int>(typed - '1');
    if (typed == '0') return 129;
    if (typed == '-') return 130;
    if (typed == '=') return 131;
    return 0;
}

// The rest of a control sequence that curses has no name for, after its
// introducer ("[" or "O"): parameters and intermediates up to the final
// character. Only what has already come is read.
void skipControlSequence(wint_t introducer) {
    wint_t next;
    if (introducer == 'O') {
        wget_wch(stdscr, &next);
        return;
    }
    while (wget_wch(stdscr, &next) == OK) {
        if (next >= 0x40 && next <= 0x7E) return;
        if (next < 0x20 || next > 0x3F) return;  // not part of a sequence after all
    }
}

}  // namespace

TerminalBackend::TerminalBackend(const TextConsole& console, RegisterRestore registerRestore)
    : console_(console), registerRestore_(registerRestore) {}

TerminalBackend::~TerminalBackend() { stop(); }

PlatformStatus TerminalBackend::start() {
    if (active_) return {};
    if (terminalTaken.load()) return platformFailure(EBUSY, "the terminal is already in use by another screen");
    if (!openTerminal()) {
        return platformFailure(ENOTTY, "no terminal to show the screen on (standard input and output are not a "
                                       "terminal and /dev/tty cannot be opened); --send and --test-signal run "
                                       "without the screen");
    }
    useUtf8Characters();
    savedTerminal.haveModes = tcgetattr(savedTerminal.inputFd, &savedTerminal.modes) == 0;
    // newterm, unlike initscr, reports an unknown terminal instead of ending the program.
    cursesScreen = newterm(nullptr, ttyOutput != nullptr ? ttyOutput : stdout,
                           ttyInput != nullptr ? ttyInput : stdin);
    if (cursesScreen == nullptr) {
        closeTerminal();
        return platformFailure(EINVAL, "the terminal named by TERM is unknown or cannot show a full screen");
    }
    set_term(cursesScreen);
    prepareReset();
    terminalTaken.store(true);
    if (!restoreRegistered.exchange(true)) registerRestore_(&restoreTerminalNow);
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    set_escdelay(kEscapeDelayMs);
    disableSuspendKey();
    setUpColours();
    holdStandardError();
    active_ = true;
    drawnOnce_ = false;
    pending_.clear();
    draw();
    return {};
}

void TerminalBackend::stop() {
    if (!active_) return;
    active_ = false;
    endwin();
    // endwin has put the modes back; the cleanup path need not do it again.
    terminalTaken.store(false);
    delscreen(cursesScreen);
    cursesScreen = nullptr;
    closeTerminal();
    releaseStandardError();
}

void TerminalBackend::setUpColours() {
    colourScheme_ = monochrome;
    if (!has_colors() || start_color() == ERR) return;
    if (COLORS >= 16 && COLOR_PAIRS > 128) {
        colourScheme_ = sixteenColours;
        for (int background = 0; background < 8; ++background)
            for (int foreground = 0; foreground < 16; ++foreground)
                init_pair(sixteenColourPair(foreground, background),
                          static_cast<short>(kCursesColour[foreground & 7] + (foreground & 8)),
                          kCursesColour[background]);
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
        colourScheme_ = eightColours;
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
        for (int background = 0; background < 8; ++background)
            for (int foreground = 0; foreground < 8; ++foreground) {
                const short pair = eightColourPair(foreground, background);
                if (pair != 0) init_pair(pair, kCursesColour[foreground], kCursesColour[background]);
            }
    }
}

bool TerminalBackend::largeEnough() const {
    return LINES >= TextConsole::kRows && COLS >= TextConsole::kColumns;
}

void TerminalBackend::draw() {
    if (!largeEnough()) {
        drawEnlargeRequest();
        return;
    }
    for (int row = 1; row <= TextConsole::kRows; ++row) {
        for (int column = 1; column <= TextConsole::kColumns; ++column) {
            const Cell& c = console_.cell(column, row);
            const int foreground = c.attribute & 0x0F;
            const int background = (c.attribute >> 4) & 0x07;
            attr_t attributes = (c.attribute & 0x80) ? A_BLINK : A_NORMAL;
            short pair = 0;
            switch (colourScheme_) {
            case sixteenColours:
                pair = sixteenColourPair(foreground, background);
                break;
            case eightColours:
                pair = eightColourPair(foreground, background);
                if (foreground & 8) attributes |= A_BOLD;
                break;
            default:
                if (background != 0) attributes |= A_REVERSE;
                if (foreground & 8) attributes |= A_BOLD;
                break;
            }
            const wchar_t glyph[2] = {static_cast<wchar_t>(cp437ToUnicode(c.character)), L'\0'};
            cchar_t drawn;
            setcchar(&drawn, glyph, attributes, pair, nullptr);
            // The bottom-right cell of an exactly 80 x 25 terminal cannot
            // advance the cursor; the cell is drawn all the same.
            mvwadd_wch(stdscr, row - 1, column - 1, &drawn);
        }
    }
    wmove(stdscr, console_.screenCursorRow() - 1, console_.screenCursorColumn() - 1);
    curs_set(1);
    wrefresh(stdscr);
    drawnOnce_ = true;
    drawnChange_ = console_.changeCount();
}

void TerminalBackend::drawEnlargeRequest() {
    werase(stdscr);
    wattrset(stdscr, A_BOLD);
    mvwprintw(stdscr, 0, 0, "Das Terminal ist zu klein: %d x %d Zeichen.", COLS, LINES);
    mvwprintw(stdscr, 1, 0, "torva braucht mindestens %d x %d Zeichen.", TextConsole::kColumns,
              TextConsole::kRows);
    mvwprintw(stdscr, 2, 0, "Bitte das Fenster vergrößern.");
    wattrset(stdscr, A_NORMAL);
    curs_set(0);
    wrefresh(stdscr);
    drawnOnce_ = false;
}

void TerminalBackend::handleResize() {
    // Everything is drawn again: the terminal may have lost what it showed.
    werase(stdscr);
    clearok(curscr, TRUE);
    draw();
}

void TerminalBackend::refresh() {
    if (!active_) return;
    if (!drawnOnce_ || console_.changeCount() != drawnChange_) {
        if (largeEnough()) draw();
    }
}

void TerminalBackend::queueKey(int key, bool isFunctionKey) {
    if (isFunctionKey) {
        int scanCode = 0;
        switch (key) {
        case KEY_UP: scanCode = 72; break;
        case KEY_PPAGE: scanCode = 73; break;
        case KEY_LEFT: scanCode = 75; break;
        case KEY_RIGHT: scanCode = 77; break;
        case KEY_DOWN: scanCode = 80; break;
        case KEY_NPAGE: scanCode = 81; break;
        case KEY_HOME: scanCode = 71; break;
        case KEY_END: scanCode = 79; break;
        case KEY_IC: scanCode = 82; break;
        case KEY_DC: scanCode = 83; break;
        case KEY_BACKSPACE: pending_.push_back(8); return;
        case KEY_ENTER: pending_.push_back(13); return;
        default:
            if (key >= KEY_F(1) && key <= KEY_F(10)) scanCode = 59 + (key - KEY_F(1));
            break;
        }
        if (scanCode != 0) {
            pending_.push_back(0);
            pending_.push_back(scanCode);
        }
        return;
    }
    switch (key) {
    case '\r':
    case '\n': pending_.push_back(13); return;
    case 8:
    case 127: pending_.push_back(8); return;
    case 0: return;  // would read as the start of an extended key
    default: break;
    }
    if (key < 0x80) {
        pending_.push_back(key);
        return;
    }
    // A typed character the PC's keyboard could give: code page 437 above
    // 127. Characters without a code are not keys of this program.
    const int code = unicodeToCp437(static_cast<char32_t>(key));
    if (code >= 0x80) pending_.push_back(code);
}

void TerminalBackend::queueEscape(bool counts) {
    // Whatever follows at once was sent with the Esc: curses has already
    // waited the Esc delay for it. Nothing more means the Esc key itself.
    wtimeout(stdscr, 0);
    wint_t next;
    const int kind = wget_wch(stdscr, &next);
    if (kind == ERR || (kind == KEY_CODE_YES && next == KEY_RESIZE)) {
        if (counts) pending_.push_back(27);
        if (kind != ERR) handleResize();
        return;
    }
    if (kind == OK && next == 27) {  // Esc twice in a row: the first stands alone
        if (counts) pending_.push_back(27);
        queueEscape(counts);
        return;
    }
    // Alt with a key: the PC's extended key for Alt+letter or Alt+digit; any
    // other follower (Alt with another key, a sequence curses has no name
    // for) is a key without a code in this program.
    if (kind != OK) return;
    if (const int scanCode = altScanCode(next)) {
        if (counts) {
            pending_.push_back(0);
            pending_.push_back(scanCode);
        }
    } else if (next == '[' || next == 'O') {
        skipControlSequence(next);
    }
}

bool TerminalBackend::fetchKey(bool blocking) {
    wtimeout(stdscr, blocking ? -1 : 0);
    wint_t key;
    errno = 0;
    const int kind = wget_wch(stdscr, &key);
    if (kind == ERR) {
        if (!blocking || errno == EINTR) return false;
        // The terminal is gone (end of input): nothing can be typed any
        // more, which is the terminal's hang-up; the shutdown path ends torva.
        raise(SIGHUP);
        std::exit(1);
    }
    if (kind == KEY_CODE_YES && key == KEY_RESIZE) {
        handleResize();
        return true;
    }
    // A key typed at a screen that asks to be enlarged is not read as input:
    // the operator cannot see what it would do. A key test still counts it,
    // as any key stops a transmission, seen or not.
    const bool counts = largeEnough() || !blocking;
    if (kind == OK && key == 27) {
        queueEscape(counts);
    } else if (counts) {
        queueKey(static_cast<int>(key), kind == KEY_CODE_YES);
    }
    return true;
}

int TerminalBackend::readKey() {
    if (!active_) return 27;
    while (pending_.empty()) {
        refresh();
        fetchKey(true);
    }
    const int code = pending_.front();
    pending_.pop_front();
    return code;
}

bool TerminalBackend::keyWaiting() {
    if (!active_) return false;
    refresh();
    while (pending_.empty() && fetchKey(false)) {
    }
    return !pending_.empty();
}

void TerminalBackend::bell() {
    if (active_) beep();
}
