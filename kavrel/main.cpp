// kavrel: converts a picture into a fax picture file.
#include <csignal>
#include <string>
#include <vector>

#include "kavrel_driver.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // Standard output that goes away (a pager or `head` that has read
    // enough) must not stop the conversion: the messages are lost, the fax
    // picture file is not.
    std::signal(SIGPIPE, SIG_IGN);
    int status = runKavrel(arguments, stdout);
    std::fflush(stdout);
    return status;
}
