#include "command_line.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "argument_reader.h"

namespace {

bool number(std::string_view text, double low, double high, double& value) {
    const char* end = text.data() + text.size();
    auto [at, problem] = std::from_chars(text.data(), end, value);
    return problem == std::errc() && at == end && std::isfinite(value) && value >= low && value <= high;
}

struct Range {
    double low, high;
};

// [ADDR:]PORT, ADDR a name or address ([...] around one of IPv6).
bool listenAddress(const std::string& value, std::string& address, int& port) {
    const size_t colon = value.rfind(':');
    address = colon == std::string::npos ? "127.0.0.1" : value.substr(0, colon);
    if (address.size() > 2 && address.front() == '[' && address.back() == ']') address = address.substr(1, address.size() - 2);
    double n = 0;
    if (address.empty() || !number(std::string_view(value).substr(colon + 1), 0, 65535, n) || n != std::floor(n))
        return false;
    port = int(n);
    if (port == 0) port = -1;  // any free port, the log says which
    return true;
}

// The options, in the order of kOptions.
enum Option { help, version, noApt, force, view, mode, settings, audio, lpm, white, black, aptStart, aptStop,
              pixels, channel, live, serve };
constexpr OptionName kOptions[] = {
    {"--help", false},     {"--version", false},  {"--no-apt", false},    {"--force", false},
    {"--view", false},     {"--mode", true},      {"--settings", true},   {"--audio", true},
    {"--lpm", true},       {"--white", true},     {"--black", true},      {"--apt-start", true},
    {"--apt-stop", true},  {"--pixels", true},    {"--channel", true},   {"--live", true},
    {"--serve", true},
};

}  // namespace

const char* usageText() {
    return "usage: olmar-rx [options] INPUT [OUTPUT]\n"
           "  INPUT                an audio file (WAV, FLAC, OGG, ...), or - for a WAV stream on standard input\n"
           "  OUTPUT               base name of OUTPUT.001 and OUTPUT.png, OUTPUT-1... for several pictures\n"
           "                       (default: INPUT-rx, INPUT without its extension)\n"
           "  --audio DEVICE       receive live from a sound device (default, or a part of its name)\n"
           "  --live -             receive live from a WAV stream on standard input (or a named pipe)\n"
           "  --serve [ADDR:]PORT  with --audio or --live: serve the station page there (address\n"
           "                       default 127.0.0.1; 0.0.0.0 opens it to the network; PORT 0: any)\n"
           "  --mode MODE          auto (default), wefax576, wefax288 or torva\n"
           "  --settings FILE      torva's TORVA.CFG for --mode torva\n"
           "  --lpm N              lines per minute (30 to 480)\n"
           "  --white HZ, --black HZ  carrier frequencies of white and black\n"
           "  --apt-start HZ, --apt-stop HZ  APT tone rates (20 to 700)\n"
           "  --pixels N           pixels per line of the picture (16 to 4000)\n"
           "  --no-apt             the recording starts after the start tone (a hint: it is found without)\n"
           "  --channel N          the channel of the input to decode (default 1)\n"
           "  --force              write over existing output files\n"
           "  --view               show the picture in the terminal as it arrives (live)\n"
           "  -h, --help, --version\n";
}

int parseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error) {
    std::vector<std::string> positional;
    ArgumentReader reader(argc, argv, kOptions);
    ReadArgument argument;
    while (reader.next(argument)) {
        if (argument.text == "-h") {  // as in kavrel and dunmik
            line.help = true;
            continue;
        }
        if (argument.text == "-" || !argument.text.starts_with("--")) {
            positional.emplace_back(argument.text);
            continue;
        }
        const std::string name(argument.name);
        if (argument.option < 0) {
            // An option of no known name would have taken the next argument as its value.
            error = !argument.inlineValue && reader.atEnd() ? name + " needs a value" : "unknown option " + name;
            return -1;
        }
        const auto option = static_cast<Option>(argument.option);
        const bool takesValue = kOptions[argument.option].takesValue;
        if (!takesValue && argument.inlineValue) {
            error = name + " takes no value";
            return -1;
        }
        if (argument.valueMissing) {
            error = name + " needs a value";
            return -1;
        }
        const std::string value(argument.value);
        double n = 0;
        auto numeric = [&](const Range& range, std::optional<double>& target) {
            if (!number(value, range.low, range.high, n)) {
                error = name + ": " + value + " is not a number from " + std::to_string(int(range.low)) + " to " +
                        std::to_string(int(range.high));
                return false;
            }
            target = n;
            return true;
        };
        ModelOverrides& o = line.overrides;
        switch (option) {
            case help:
                line.help = true;
                break;
            case version:
                line.version = true;
                break;
            case noApt:
                line.noApt = true;
                break;
            case force:
                line.force = true;
                break;
            case view:
                line.view = true;
                break;
            case mode: {
                const std::optional<ModeName> named = parseModeName(value);
                if (!named) {
                    error = "--mode: " + value + " is none of auto, wefax576, wefax288, torva";
                    return -1;
                }
                line.mode = *named;
                break;
            }
            case settings:
                line.settingsFile = value;
                break;
            case audio:
                line.audioDevice = value;
                break;
            case live:
                line.liveInput = value;
                break;
            case serve:
                if (!listenAddress(value, line.serveAddress, line.servePort)) {
                    error = "--serve: " + value + " is not [ADDR:]PORT with PORT from 0 (any free one) to 65535";
                    return -1;
                }
                break;
            case lpm:
                if (!numeric({30, 480}, o.linesPerMinute)) return -1;
                break;
            case white:
                if (!numeric({300, 5000}, o.white)) return -1;
                break;
            case black:
                if (!numeric({300, 5000}, o.black)) return -1;
                break;
            case aptStart:
                if (!numeric({20, 700}, o.aptStart)) return -1;
                break;
            case aptStop:
                if (!numeric({20, 700}, o.aptStop)) return -1;
                break;
            case pixels:
            case channel: {
                std::optional<double> whole;
                if (!numeric(option == pixels ? Range{16, 4000} : Range{1, 64}, whole)) return -1;
                if (*whole != std::floor(*whole)) {
                    error = name + ": " + value + " is not a whole number";
                    return -1;
                }
                if (option == pixels) o.pixels = int(*whole);
                else line.channel = int(*whole);
                break;
            }
        }
    }
    if (line.help || line.version) return 0;
    if (!line.audioDevice.empty() && !line.liveInput.empty()) {
        error = "--audio and --live: give one of them";
        return -1;
    }
    if (line.servePort && !isLive(line)) {
        error = "--serve goes with --audio or --live";
        return -1;
    }
    const size_t wanted = isLive(line) ? 0 : 1;
    if (positional.size() < wanted || positional.size() > wanted + 1) {
        error = wanted ? "give one INPUT and at most one OUTPUT" : "with --audio or --live give at most one OUTPUT";
        return -1;
    }
    if (wanted == 1) line.input = positional[0];
    if (positional.size() > wanted) line.output = positional[wanted];
    const ModelOverrides& given = line.overrides;
    if (given.white && given.black && *given.white - *given.black < 50) {
        error = "--white must lie at least 50 Hz above --black";
        return -1;
    }
    return 0;
}

std::string defaultOutputBase(const std::string& input) {
    if (input == "-") return "received";
    std::filesystem::path path(input);
    return (path.parent_path() / path.stem()).string() + "-rx";
}
