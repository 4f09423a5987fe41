// A tiny torva screen on the real terminal, for the terminal tests: it draws
// a framed box over a main screen, then reads keys and records each code in
// the file named by its argument (after a first line with its process id),
// until it reads 'q'. A line it writes to standard error at the start
// belongs to the log.
#include <unistd.h>

#include <cstdio>

#include "shutdown.h"
#include "terminal_backend.h"
#include "text_console.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: torva_terminal_probe RECORD-FILE\n");
        return 2;
    }
    std::FILE* record = std::fopen(argv[1], "w");
    if (record == nullptr) return 1;
    std::fprintf(record, "pid %d\n", static_cast<int>(getpid()));
    std::fflush(record);

    installShutdownHandlers();
    TextConsole console;
    TerminalBackend terminal(console, addCleanup);
    if (const PlatformStatus started = terminal.start(); !started.ok()) {
        std::fprintf(stderr, "torva_terminal_probe: %s\n", started.text.c_str());
        return 1;
    }
    console.setKeySource(&terminal);
    // Held off the screen while it is up, written out after it.
    std::fprintf(stderr, "torva_terminal_probe: a line for the log\n");

    console.setAttribute(31);
    console.clearWindow();
    console.moveTo(22, 2);
    console.writeText("O L M A R  -  T r a n s m i t t e r");
    console.setAttribute(112);
    console.setWindow(8, 9, 72, 14);
    console.clearWindow();
    console.setWindow(1, 1, 80, 25);
    console.moveTo(8, 9);
    console.writeChar(218);
    for (int column = 9; column < 72; ++column) console.writeChar(196);
    console.writeChar(191);
    for (int row = 10; row < 14; ++row) {
        console.moveTo(8, row);
        console.writeChar(179);
        console.moveTo(72, row);
        console.writeChar(179);
    }
    console.moveTo(8, 14);
    console.writeChar(192);
    for (int column = 9; column < 72; ++column) console.writeChar(196);
    console.writeChar(217);
    console.moveTo(31, 9);
    console.writeText(" %s ", "Dateiparameter :");
    console.moveTo(10, 11);
    console.writeText("Weißfrequenz [1000..5000 Hz] %5u", 2300u);

    for (;;) {
        const int code = console.readKey();
        std::fprintf(record, "%d\n", code);
        std::fflush(record);
        if (code == 'q') break;
        console.setAttribute(78);
        console.moveTo(24, 24);
        console.writeText("Taste %3d", code);
    }
    terminal.stop();
    std::fclose(record);
    return 0;
}
