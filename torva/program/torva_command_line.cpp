// torva's command line, read against one table of its options.
#include "torva_command_line.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "argument_reader.h"

namespace {

constexpr unsigned kLowestRate = 8000;
constexpr unsigned kHighestRate = 192000;

// The options, in the order of kOptions.
enum Option {
    audio, rate, waveform, ptt, modem, realtime, settings, send, testSignal, help, version,
    mode, aptStart, aptStop, lpm, white, black, swing, shortHelp,
};
constexpr OptionName kOptions[] = {
    {"--audio", true},      {"--rate", true},       {"--waveform", true}, {"--ptt", true},
    {"--modem", true},      {"--realtime", false},  {"--settings", true}, {"--send", true},
    {"--test-signal", false}, {"--help", false},    {"--version", false}, {"--mode", true},
    {"--apt-start", true},  {"--apt-stop", true},   {"--lpm", true},      {"--white", true},
    {"--black", true},      {"--swing", true},      {"-h", false},
};

// The transmit parameters given as single numbers.
struct ParameterOption {
    Option option;
    std::optional<uint16_t> ParameterOverrides::*field;
    unsigned low, high;  // the ranges of the P dialog; --black only as a number here
    const char* what;
};
constexpr ParameterOption kParameterOptions[] = {
    {aptStart, &ParameterOverrides::aptStart, 20, 700, "the APT start tone"},
    {aptStop, &ParameterOverrides::aptStop, 20, 700, "the APT stop tone"},
    {lpm, &ParameterOverrides::linesPerMinute, 30, 480, "the line rate"},
    {white, &ParameterOverrides::whiteFrequency, 1000, 5000, "the white frequency"},
    {black, &ParameterOverrides::blackFrequency, 100, 4900, "the black frequency"},
    {swing, &ParameterOverrides::frequencySwing, 100, 900, "the swing (white minus black)"},
};

const ParameterOption* findParameterOption(Option option) {
    for (const ParameterOption& parameter : kParameterOptions)
        if (parameter.option == option) return &parameter;
    return nullptr;
}

// A whole number from low to high, the whole text.
bool readNumber(std::string_view text, unsigned low, unsigned high, unsigned& number) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    return ec == std::errc() && end == text.data() + text.size() && number >= low && number <= high;
}

}  // namespace

const char* torvaUsage() {
    return "usage: torva [--audio default|DEVICE|FILE.wav|-] [--rate HZ] [--waveform sine|square]\n"
           "             [--ptt DEVICE] [--modem DEVICE] [--realtime] [--settings FILE]\n"
           "             [--send FILE | --test-signal] [--mode wefax576|wefax288] [--lpm N]\n"
           "             [--white HZ] [--black HZ | --swing HZ] [--apt-start HZ] [--apt-stop HZ]\n"
           "             [-h | --help] [--version]\n"
           "Without --send or --test-signal torva runs on the terminal (80 x 25, German screens).\n"
           "\n"
           "  --audio default   the default sound device (the default)\n"
           "  --audio DEVICE    the sound device of that name (or a part of it)\n"
           "  --audio FILE.wav  a WAV file, 16-bit mono, rendered as fast as possible\n"
           "  --audio -         a WAV stream on standard output (sizes 0xFFFFFFFF when piped)\n"
           "  --rate HZ         sample rate, 8000 to 192000 (48000)\n"
           "  --waveform W      speaker tone as a sine (the default) or the speaker's square wave\n"
           "  --ptt DEVICE      the serial device whose DTR and RTS key the transmitter\n"
           "                    (default: the serial port setting, 0x3F8..0x2E8 = /dev/ttyS0..3)\n"
           "                    The transmitter is keyed only when the signal goes out in real\n"
           "                    time: a sound device, --realtime, or a device named with --ptt.\n"
           "  --modem DEVICE    also write the D/A modem's bytes to this parallel port (ppdev)\n"
           "  --realtime        render a file or standard output at the pace of the wall clock\n"
           "  --settings FILE   the settings file (default: TORVA.CFG beside torva when that\n"
           "                    folder is writable or holds it, else ~/.config/olmar/TORVA.CFG)\n"
           "  --send FILE       send this fax picture file without the screen, then exit\n"
           "  --test-signal     send the test signal without the screen, then exit\n"
           "Transmit parameters for --send and --test-signal, this run only (never saved):\n"
           "  --mode M          a standard weather-fax mode, all five values: wefax576 (IOC 576,\n"
           "                    APT start 300 Hz) or wefax288 (IOC 288, APT start 675 Hz); both\n"
           "                    white 2300 Hz, black 1500 Hz, APT stop 450 Hz, 120 lines/minute\n"
           "  --lpm N           lines per minute, 30 to 480\n"
           "  --white HZ        white frequency, 1000 to 5000\n"
           "  --black HZ        black frequency, 100 to 900 Hz below white\n"
           "  --swing HZ        white minus black, 100 to 900 (twice the deviation)\n"
           "  --apt-start HZ    APT start tone, 20 to 700\n"
           "  --apt-stop HZ     APT stop tone, 20 to 700\n"
           "  -h, --help        show this text\n"
           "  --version         show the version\n"
           "Exit status: 0 when the transmission went out in full, 1 when it failed or was\n"
           "cut short, 2 for a wrong command line.\n";
}

int parseTorvaCommandLine(int argc, const char* const* argv, TorvaCommandLine& line, std::string& error) {
    ArgumentReader reader(argc, argv, kOptions);
    ReadArgument argument;
    while (reader.next(argument)) {
        const std::string name(argument.name);
        const std::string_view value = argument.value;
        const bool withValue = argument.option >= 0 && kOptions[argument.option].takesValue;
        if (argument.valueMissing || (withValue && value.empty())) {
            error = "option " + name + " needs a value";
            return -1;
        }
        if (!withValue && argument.inlineValue) {
            error = "option " + name + " takes no value";
            return -1;
        }
        if (argument.option < 0) {
            const std::string text(argument.text);
            error = text.starts_with("-") && text != "-" ? "unknown option " + text : "unexpected argument " + text;
            return -1;
        }

        const auto option = static_cast<Option>(argument.option);
        if (const ParameterOption* parameter = findParameterOption(option)) {
            unsigned number = 0;
            if (!readNumber(value, parameter->low, parameter->high, number)) {
                error = name + " " + std::string(value) + ": " + parameter->what + " must be a number from " +
                        std::to_string(parameter->low) + " to " + std::to_string(parameter->high);
                return -1;
            }
            line.run.overrides.*(parameter->field) = static_cast<uint16_t>(number);
            continue;
        }
        switch (option) {
            case mode: {
                const std::optional<ModeName> named = parseModeName(value);
                line.run.overrides.mode = named ? standardMode(*named) : nullptr;
                if (!line.run.overrides.mode) {
                    error = "--mode " + std::string(value) + ": the standard modes are wefax576 and wefax288";
                    return -1;
                }
                break;
            }
            case settings:
                line.settingsFile = value;
                line.run.settingsNamed = true;
                break;
            case audio:
                line.platform.audio = value;
                break;
            case rate:
                if (!readNumber(value, kLowestRate, kHighestRate, line.platform.rate)) {
                    error = "--rate " + std::string(value) + ": the sample rate must be a number from 8000 to 192000";
                    return -1;
                }
                break;
            case waveform:
                if (value == "sine") {
                    line.platform.waveform = Waveform::sine;
                } else if (value == "square") {
                    line.platform.waveform = Waveform::square;
                } else {
                    error = "--waveform " + std::string(value) + ": the waveform is sine or square";
                    return -1;
                }
                break;
            case ptt:
                line.platform.pttDevice = value;
                break;
            case modem:
                line.platform.modemDevice = value;
                break;
            case send:
                line.run.sendFile = value;
                break;
            case realtime:
                line.platform.realtime = true;
                break;
            case testSignal:
                line.run.testSignal = true;
                break;
            case help:
            case shortHelp:
                line.help = true;
                break;
            case version:
                line.version = true;
                break;
            default:  // the transmit parameters above
                break;
        }
    }
    const ParameterOverrides& overrides = line.run.overrides;
    if (!line.run.sendFile.empty() && line.run.testSignal) {
        error = "--send and --test-signal cannot be used together";
        return -1;
    }
    if (overrides.blackFrequency && overrides.frequencySwing) {
        error = "--black and --swing say the same thing twice: give one of them";
        return -1;
    }
    // The screens keep their values in TORVA.CFG; overrides are for one headless run.
    if (overrides.any() && !line.run.wanted()) {
        error = "the transmit parameters on the command line go with --send or --test-signal; "
                "on the screen they are set with P";
        return -1;
    }
    return 0;
}
