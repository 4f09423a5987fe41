// torva's command line: how the platform is realised, and the headless runs.
#include "platform_options.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

#include "portaudio_sink.h"
#include "wav_file_sink.h"

namespace {

constexpr unsigned kLowestRate = 8000;
constexpr unsigned kHighestRate = 192000;

bool endsWithWav(std::string_view name) {
    if (name.size() < 5) return false;  // a name before ".wav"
    std::string_view tail = name.substr(name.size() - 4);
    return tail[0] == '.' && (tail[1] | 0x20) == 'w' && (tail[2] | 0x20) == 'a' && (tail[3] | 0x20) == 'v';
}

struct ParameterOption {
    std::string_view name;
    std::optional<uint16_t> ParameterOverrides::*field;
    unsigned low, high;  // the ranges of the P dialog; --black only as a number here
    const char* what;
};
constexpr ParameterOption kParameterOptions[] = {
    {"--apt-start", &ParameterOverrides::aptStart, 20, 700, "the APT start tone"},
    {"--apt-stop", &ParameterOverrides::aptStop, 20, 700, "the APT stop tone"},
    {"--lpm", &ParameterOverrides::linesPerMinute, 30, 480, "the line rate"},
    {"--white", &ParameterOverrides::whiteFrequency, 1000, 5000, "the white frequency"},
    {"--black", &ParameterOverrides::blackFrequency, 100, 4900, "the black frequency"},
    {"--swing", &ParameterOverrides::frequencySwing, 100, 900, "the swing (white minus black)"},
};

const ParameterOption* findParameterOption(std::string_view name) {
    for (const ParameterOption& option : kParameterOptions)
        if (option.name == name) return &option;
    return nullptr;
}

}  // namespace

bool audioToFile(const PlatformOptions& options) { return options.audio == "-" || endsWithWav(options.audio); }

bool keysTransmitter(const PlatformOptions& options) {
    return !audioToFile(options) || options.realtime || !options.pttDevice.empty();
}

const char* platformUsage() {
    return "usage: torva [--audio default|DEVICE|FILE.wav|-] [--rate HZ] [--waveform sine|square]\n"
           "             [--ptt DEVICE] [--modem DEVICE] [--realtime] [--settings FILE]\n"
           "             [--send FILE | --test-signal] [--mode wefax576|wefax288] [--lpm N]\n"
           "             [--white HZ] [--black HZ | --swing HZ] [--apt-start HZ] [--apt-stop HZ]\n"
           "             [--help] [--version]\n"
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
           "  --help            show this text\n"
           "  --version         show the version\n"
           "Exit status: 0 when the transmission went out in full, 1 when it failed or was\n"
           "cut short, 2 for a wrong command line.\n";
}

int parsePlatformOptions(int argc, const char* const* argv, PlatformOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view name = arg;
        std::string_view value;
        bool inlineValue = false;
        if (size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        auto takesValue = [&](std::string_view option) { return name == option; };
        const ParameterOption* parameter = findParameterOption(name);
        const bool withValue = takesValue("--audio") || takesValue("--rate") || takesValue("--waveform") ||
                               takesValue("--ptt") || takesValue("--modem") || takesValue("--send") ||
                               takesValue("--settings") || takesValue("--mode") || parameter != nullptr;
        if (withValue && !inlineValue) {
            if (i + 1 >= argc) {
                error = "option " + std::string(name) + " needs a value";
                return -1;
            }
            value = argv[++i];
        } else if (!withValue && inlineValue) {
            error = "option " + std::string(name) + " takes no value";
            return -1;
        }
        if (withValue && value.empty()) {
            error = "option " + std::string(name) + " needs a value";
            return -1;
        }

        if (parameter) {
            unsigned number = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
            if (ec != std::errc() || end != value.data() + value.size() || number < parameter->low ||
                number > parameter->high) {
                error = std::string(name) + " " + std::string(value) + ": " + parameter->what + " must be a number from " +
                        std::to_string(parameter->low) + " to " + std::to_string(parameter->high);
                return -1;
            }
            options.overrides.*(parameter->field) = static_cast<uint16_t>(number);
        } else if (name == "--mode") {
            const std::optional<ModeName> mode = parseModeName(value);
            options.overrides.mode = mode ? standardMode(*mode) : nullptr;
            if (!options.overrides.mode) {
                error = "--mode " + std::string(value) + ": the standard modes are wefax576 and wefax288";
                return -1;
            }
        } else if (name == "--settings") {
            options.settingsFile = value;
        } else if (name == "--audio") {
            options.audio = value;
        } else if (name == "--rate") {
            unsigned rate = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), rate);
            if (ec != std::errc() || end != value.data() + value.size() || rate < kLowestRate || rate > kHighestRate) {
                error = "--rate " + std::string(value) + ": the sample rate must be a number from 8000 to 192000";
                return -1;
            }
            options.rate = rate;
        } else if (name == "--waveform") {
            if (value == "sine")
                options.waveform = Waveform::sine;
            else if (value == "square")
                options.waveform = Waveform::square;
            else {
                error = "--waveform " + std::string(value) + ": the waveform is sine or square";
                return -1;
            }
        } else if (name == "--ptt") {
            options.pttDevice = value;
        } else if (name == "--modem") {
            options.modemDevice = value;
        } else if (name == "--send") {
            options.sendFile = value;
        } else if (name == "--realtime") {
            options.realtime = true;
        } else if (name == "--test-signal") {
            options.testSignal = true;
        } else if (name == "--help") {
            options.help = true;
        } else if (name == "--version") {
            options.version = true;
        } else {
            error = arg.starts_with("-") && arg != "-" ? "unknown option " + std::string(arg)
                                                       : "unexpected argument " + std::string(arg);
            return -1;
        }
    }
    if (!options.sendFile.empty() && options.testSignal) {
        error = "--send and --test-signal cannot be used together";
        return -1;
    }
    if (options.overrides.blackFrequency && options.overrides.frequencySwing) {
        error = "--black and --swing say the same thing twice: give one of them";
        return -1;
    }
    // The screens keep their values in TORVA.CFG; overrides are for one headless run.
    if (options.overrides.any() && options.sendFile.empty() && !options.testSignal) {
        error = "the transmit parameters on the command line go with --send or --test-signal; "
                "on the screen they are set with P";
        return -1;
    }
    return 0;
}

Platform::~Platform() {
    if (pc) pc->stop();
    pc.reset();
    audio.reset();
}

PlatformStatus buildPlatform(const PlatformOptions& options, KeySource* keys, Platform& platform) {
    auto fail = [&platform](PlatformStatus failure) {
        platform.pc.reset();
        platform.modem.reset();
        platform.ptt.reset();
        platform.audio.reset();
        return failure;
    };
    MachineOptions machine;
    machine.sampleRate = options.rate;
    machine.waveform = options.waveform;
    const bool toFile = audioToFile(options);
    if (options.audio == "-" && isatty(STDOUT_FILENO)) {
        return fail(platformFailure(EINVAL, "--audio -: standard output is a terminal; pipe the WAV stream into a "
                                            "player (torva --audio - | aplay) or name a file (--audio FILE.wav)"));
    }

    // The devices first, so that a failure leaves no audio file behind. A
    // signal that does not go out in real time gets no key at all: the
    // simulated serial port is written as always, but no device is behind it.
    if (keysTransmitter(options)) platform.ptt = std::make_unique<PttSerial>(options.pttDevice);
    if (!options.pttDevice.empty()) {
        if (PlatformStatus opened = platform.ptt->open(0); !opened.ok()) return fail(std::move(opened));
    }
    if (!options.modemDevice.empty()) {
        platform.modem = std::make_unique<PpdevPort>();
        if (PlatformStatus opened = platform.modem->open(options.modemDevice); !opened.ok())
            return fail(std::move(opened));
    }

    PlatformStatus opened;
    if (toFile) {
        std::unique_ptr<WavFileSink> file;
        opened = WavFileSink::open(options.audio, options.rate, file);
        platform.audio = std::move(file);
        machine.pacing = options.realtime ? Pacing::wallClock : Pacing::foreground;
    } else {
        opened = openSoundDevice(options.audio, options.rate, platform.audio);
        machine.pacing = Pacing::soundDevice;
    }
    if (!opened.ok()) return fail(std::move(opened));
    // A real parallel port must get its bytes at their instants, not a file block at a time.
    if (platform.modem && machine.pacing == Pacing::foreground) machine.pacing = Pacing::wallClock;

    platform.pc = std::make_unique<SimulatedPc>(platform.audio.get(), keys, machine);
    platform.pc->setSerialDevice(platform.ptt.get());
    platform.pc->setPrinterDevice(platform.modem.get());
    platform.pc->start();
    return {};
}
