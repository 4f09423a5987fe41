// Options and names. Only the character after "-" counts; an argument
// beginning with "-" whose second character is no option is ignored.
#include "command_line.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "area_scaler.h"
#include "file_names.h"
#include "weather_fax_modes.h"

namespace {
// Turns the arguments into option fields and names in the conversion state, and a Request telling
// the caller what was asked for. readArguments takes the leading options in order, sends number
// texts through the range checks here, then reads up to two names. widthArguments walks the same
// options without touching the state, so both must agree on which options consume the argument
// after them.
constexpr int kLowestModul = 40;
constexpr int kHighestModul = 600;

bool isWidthOption(const std::string& option) {
    return option.size() > 1 && (option[1] == 'w' || option[1] == 'W');
}

constexpr std::string_view kModeOption = "--mode";

// --mode alone takes the next argument as its value; --mode=NAME carries it.
bool isModeOption(const std::string& option) { return option == kModeOption; }
bool isModeWithValue(const std::string& option) {
    return option.size() > kModeOption.size() && option.starts_with(kModeOption) && option[kModeOption.size()] == '=';
}

// The IOC of a standard weather-fax mode, or 0 for a name that is none
// (olmar-rx's auto and torva are no modes to make a chart for). A modul is
// the IOC its picture is sent at, so the mode's modul is its IOC.
int standardModeIoc(std::string_view name) {
    const std::optional<ModeName> mode = parseModeName(name);
    const WeatherFaxMode* standard = mode ? standardMode(*mode) : nullptr;
    return standard ? standard->ioc : 0;
}

// The number written at the start, if it lies in [lowest, highest]; whatever
// follows it is not looked at.
int numberAtStart(const std::string& text, int lowest, int highest) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars accepts a minus sign but no plus sign, so a plus is skipped first.
    if (begin != end && *begin == '+') ++begin;
    int value = 0;
    auto [rest, error] = std::from_chars(begin, end, value);
    // No digits, overflow and out-of-range values all give 0, which lies outside both ranges and
    // so cannot be mistaken for a number given.
    if (error != std::errc() || value < lowest || value > highest) return 0;
    return value;
}
}  // namespace

std::string nameBase(const std::string& argument) { return cutAtFirstDot(argument); }

int modulValue(const std::string& text) { return numberAtStart(text, kLowestModul, kHighestModul); }

int widthValue(const std::string& text) {
    return numberAtStart(text, static_cast<int>(kSmallestSide), static_cast<int>(kLargestSide));
}

size_t extraArguments(std::span<const std::string> arguments) {
    size_t count = 0;
    for (size_t next = 0; next < arguments.size() && !arguments[next].empty() && arguments[next][0] == '-'; ++next) {
        const std::string& option = arguments[next];
        if (isModeWithValue(option)) {
            ++count;
            continue;
        }
        if (isModeOption(option)) {
            ++count;
            if (next + 1 < arguments.size()) ++count, ++next;
            continue;
        }
        if (!isWidthOption(option)) {
            // -m takes the next argument as its value when none follows it.
            if (option.size() == 2 && (option[1] == 'm' || option[1] == 'M')) ++next;
            continue;
        }
        ++count;
        if (option.size() == 2 && next + 1 < arguments.size()) ++count, ++next;
    }
    return count;
}

Request readArguments(std::span<const std::string> arguments, ConversionState& state) {
    state.sixtyFourGreys = false;
    state.splitColours = false;
    state.listColourMap = false;
    state.requestedModul = 0;
    state.modeModul = 0;
    state.requestedWidth = 0;
    Request request = Request::convert;
    size_t next = 0;
    while (next < arguments.size() && !arguments[next].empty() && arguments[next][0] == '-') {
        const std::string& option = arguments[next++];
        if (option == "--help") request = Request::help;
        if (option == "--version" && request == Request::convert) request = Request::version;
        if (isModeOption(option) || isModeWithValue(option)) {
            const std::string name = isModeWithValue(option) ? option.substr(kModeOption.size() + 1)
                                     : next < arguments.size() ? arguments[next++]
                                                               : std::string();
            const int ioc = standardModeIoc(name);
            if (ioc == 0 && request == Request::convert) request = Request::badMode;
            state.requestedModul = state.modeModul = ioc;
            state.sixtyFourGreys = state.sixtyFourGreys || ioc != 0;
            continue;
        }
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
                state.modeModul = 0;
                if (option.size() > 2) state.requestedModul = modulValue(option.substr(2));
                else if (next < arguments.size()) state.requestedModul = modulValue(arguments[next++]);
                else state.requestedModul = 0;
                break;
            case 'w':
            case 'W': {
                const std::string value = option.size() > 2 ? option.substr(2)
                                          : next < arguments.size() ? arguments[next++]
                                                                    : std::string();
                state.requestedWidth = widthValue(value);
                if (state.requestedWidth == 0 && request == Request::convert) request = Request::badWidth;
                break;
            }
            case 'h':
            case 'H': request = Request::help; break;
            default: break;  // not an option of this program
        }
    }
    state.inputArgument = next < arguments.size() ? arguments[next] : std::string();
    state.inputBase = next < arguments.size() ? nameBase(arguments[next++]) : std::string();
    state.outputBase = next < arguments.size() ? nameBase(arguments[next]) : state.inputBase;
    return request;
}
