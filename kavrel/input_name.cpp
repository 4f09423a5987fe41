#include "input_name.h"

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {
bool isFile(const std::string& name) {
    struct stat found {};
    return ::stat(name.c_str(), &found) == 0 && !S_ISDIR(found.st_mode);
}
}  // namespace

bool findInputFile(ConversionState& state) {
    const bool hasExtension = state.inputArgument != state.inputBase;
    if (hasExtension && isFile(state.inputArgument)) {
        state.inputName = state.inputArgument;
        return true;
    }
    std::vector<std::string> tried = {state.inputBase + ".gif", state.inputBase + ".GIF"};
    if (!state.inputArgument.empty() && state.inputArgument != tried[0] && state.inputArgument != tried[1])
        tried.push_back(state.inputArgument);
    for (const std::string& name : tried) {
        if (isFile(name)) {
            state.inputName = name;
            return true;
        }
    }
    state.inputName = tried[0];
    state.refusal = "not found: tried";
    for (size_t k = 0; k < tried.size(); ++k) state.refusal += (k == 0 ? " " : ", ") + tried[k];
    return false;
}
