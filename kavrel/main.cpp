// kavrel: converts a GIF87a picture into a fax picture file.
#include <string>
#include <vector>

#include "kavrel_driver.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    int status = runKavrel(arguments, stdout);
    std::fflush(stdout);
    return status;
}
