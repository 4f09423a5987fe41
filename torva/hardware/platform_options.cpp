// How torva's platform is realised: the audio target, the devices behind
// the simulated PC's ports, and whether the transmitter is keyed.
#include "platform_options.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "portaudio_sink.h"
#include "wav_file_sink.h"

namespace {

bool endsWithWav(std::string_view name) {
    if (name.size() < 5) return false;  // a name before ".wav"
    std::string_view tail = name.substr(name.size() - 4);
    return tail[0] == '.' && (tail[1] | 0x20) == 'w' && (tail[2] | 0x20) == 'a' && (tail[3] | 0x20) == 'v';
}

}  // namespace

bool audioToFile(const PlatformOptions& options) { return options.audio == "-" || endsWithWav(options.audio); }

bool keysTransmitter(const PlatformOptions& options) {
    return !audioToFile(options) || options.realtime || !options.pttDevice.empty();
}

Platform::~Platform() {
    if (pc) pc->stop();
    pc.reset();
    audio.reset();
}

PlatformStatus readyToTransmit(Platform& platform, uint16_t pttPort) {
    if (platform.audio) {
        if (const PlatformStatus audio = platform.audio->status(); !audio.ok()) {
            return platformFailure(audio.error, audio.text +
                                                    "; nothing more can be sent in this run: mend the audio output "
                                                    "(room on the disk, the sound device) and start torva again");
        }
    }
    if (platform.ptt && pttPort != 0) {
        if (const PlatformStatus opened = platform.ptt->open(pttPort); !opened.ok())
            return platformFailure(opened.error, opened.text + "; nothing was sent");
    }
    return {};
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
