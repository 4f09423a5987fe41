// torva's command line from arbitrary bytes: NUL-separated arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "torva_command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"torva"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    args.push_back(current);
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    TorvaCommandLine line;
    std::string error;
    if (parseTorvaCommandLine(static_cast<int>(argv.size()), argv.data(), line, error) != 0 && error.empty())
        __builtin_trap();  // a refusal always says why
    return 0;
}
