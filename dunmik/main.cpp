// dunmik: fax picture file to GIF87a picture.
//   dunmik fax_file [gif_file]
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "dunmik_driver.h"
#include "key_test.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // Standard output that goes away (a pager or `head` that has read
    // enough) must not stop the conversion: the messages are then lost, the
    // GIF is not.
    std::signal(SIGPIPE, SIG_IGN);
    TerminalKeyTest keys(STDIN_FILENO);
    int status = runDunmik(arguments, stdout, [&keys] { return keys.keyWaiting(); });
    std::fflush(stdout);
    return status;
}
