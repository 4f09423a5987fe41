// Options and names. Only the character after "-" counts; an argument
// beginning with "-" whose second character is no option is ignored.
#include "command_line.h"

#include <charconv>

namespace {
constexpr int kLowestModul = 40;
constexpr int kHighestModul = 600;
}  // namespace

std::string nameBase(const std::string& argument) { return argument.substr(0, argument.find('.')); }

int modulValue(const std::string& text) {
    // The number written at the start; whatever follows it is not looked at.
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    int value = 0;
    auto [rest, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || value < kLowestModul || value > kHighestModul) return 0;
    return value;
}

void readArguments(std::span<const std::string> arguments, ConversionState& state) {
    state.sixtyFourGreys = false;
    state.splitColours = false;
    state.listColourMap = false;
    state.requestedModul = 0;
    size_t next = 0;
    while (next < arguments.size() && !arguments[next].empty() && arguments[next][0] == '-') {
        const std::string& option = arguments[next++];
        const char letter = option.size() > 1 ? option[1] : '\0';
        switch (letter) {
            case '6': state.sixtyFourGreys = true; break;
            case 's':
            case 'S': state.splitColours = true; break;
            case 'c':
            case 'C':
                state.listColourMap = true;
                state.splitColours = true;
                break;
            case 'm':
            case 'M':
                if (option.size() > 2) state.requestedModul = modulValue(option.substr(2));
                else if (next < arguments.size()) state.requestedModul = modulValue(arguments[next++]);
                else state.requestedModul = 0;
                break;
            default: break;  // not an option of this program
        }
    }
    state.inputBase = next < arguments.size() ? nameBase(arguments[next++]) : std::string();
    state.outputBase = next < arguments.size() ? nameBase(arguments[next]) : state.inputBase;
}
