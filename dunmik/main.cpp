// dunmik: fax picture file to GIF87a picture.
//   dunmik fax_file [gif_file]
//   dunmik -h | --help | --version
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "dunmik_driver.h"
#include "terminal_keys.h"

namespace {

constexpr const char* kHelp =
    "usage: dunmik fax_file [gif_file]\n"
    "       dunmik -h | --help | --version\n"
    "Converts a fax picture file (KORAM format, version 2.5 or 3.3, as kavrel writes it)\n"
    "into a GIF87a picture with a grey colour table of 2, 16 or 64 entries.\n"
    "  fax_file   the fax picture file, named with its extension\n"
    "  gif_file   the name of the GIF: its file name cut at the first \".\", then \".gif\"\n"
    "             is added; an existing file of that name is replaced. Without it the\n"
    "             GIF goes beside fax_file, named after it in the same way, and an\n"
    "             existing file of that name is never replaced (the run is refused)\n"
    "  -h, --help  show this text\n"
    "  --version  show the version\n"
    "The GIF is written under a temporary name and takes its name when complete.\n"
    "The description of the picture and the progress go to standard output; a key\n"
    "pressed on the terminal ends the conversion early, and the GIF is still finished.\n"
    "Exit status: 0 when the GIF was written, 1 for a wrong command line, a fax file\n"
    "that cannot be read or holds no picture, a GIF that would replace a file (or the\n"
    "fax file itself), too little memory or a GIF that cannot be written whole; 1 also\n"
    "for a damaged fax file (cut short, or ending inside a line), whose GIF of the\n"
    "lines found is still written, with a line saying how many of the announced lines\n"
    "it holds.\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && (arguments[0] == "-h" || arguments[0] == "--help")) {
        std::fputs(kHelp, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        std::puts("dunmik 1.2");
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // Standard output that goes away (a pager or `head` that has read
    // enough) must not stop the conversion: the messages are then lost, the
    // GIF is not.
    std::signal(SIGPIPE, SIG_IGN);
    TerminalKeyTest keys(STDIN_FILENO);
    int status = runDunmik(arguments, stdout, [&keys] { return keys.keyWaiting(); });
    std::fflush(stdout);
    return status;
}
