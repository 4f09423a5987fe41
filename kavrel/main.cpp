// kavrel: converts a picture into a fax picture file.
#include <malloc.h>

#include <csignal>
#include <string>
#include <vector>

#include "kavrel_driver.h"

int main(int argc, char** argv) {
    // The row threads take their few blocks from the one heap of the
    // program: an arena of its own for each thread would be mapped and
    // set up by its first free, as it ends, while the caller waits for it.
    mallopt(M_ARENA_MAX, 1);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // Standard output that goes away (a pager or `head` that has read
    // enough) must not stop the conversion: the messages are lost, the fax
    // picture file is not.
    std::signal(SIGPIPE, SIG_IGN);
    int status = runKavrel(arguments, stdout);
    std::fflush(stdout);
    return status;
}
