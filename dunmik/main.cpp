// dunmik: fax picture file to GIF87a picture.
//   dunmik fax_file [gif_file]
#include <cstdio>
#include <string>
#include <vector>

#include "dunmik_driver.h"
#include "key_test.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    TerminalKeyTest keys(STDIN_FILENO);
    int status = runDunmik(arguments, stdout, [&keys] { return keys.keyWaiting(); });
    std::fflush(stdout);
    return status;
}
