// The sound device through PortAudio's blocking interface.
#include "portaudio_sink.h"

#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

#ifdef OLMAR_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace {

// The last message of the sound system (ALSA) since it was last asked for:
// a failed write is told with it. The message comes on the thread that
// writes, the sink asks on that thread too; the lock keeps it whole anyway.
std::mutex soundSystemMessageLock;
std::string soundSystemMessage;

std::string lastSoundSystemMessage() {
    std::lock_guard hold(soundSystemMessageLock);
    return std::exchange(soundSystemMessage, {});
}

const std::string fileAlternatives = "audio can also go to a file (--audio FILE.wav) or to standard output (--audio -)";

// PortAudio is initialised once per sink and terminated with it.
class PortAudioSink final : public AudioSink {
public:
    PortAudioSink(PaStream* stream, std::string name) : stream_(stream), name_(std::move(name)) {}
    ~PortAudioSink() override {
        finish();
        Pa_Terminate();
    }

    PlatformStatus write(std::span<const int16_t> samples) override {
        if (!status_.ok()) return status_;
        if (!stream_) return platformFailure(EBADF, "sound device: already closed");
        PaError result = Pa_WriteStream(stream_, samples.data(), static_cast<unsigned long>(samples.size()));
        // A late block (underflow) is heard as a gap but the device goes on.
        if (result != paNoError && result != paOutputUnderflowed) {
            status_ = platformFailure(EIO, "sound device \"" + name_ + "\" failed while playing: " +
                                               failureReason(result) +
                                               "; check that it is connected and that no other program holds it, "
                                               "then start torva again, or send to a file with --audio FILE.wav");
            reportPlatformFailure(status_);
            return status_;
        }
        return {};
    }

    void finish() override {
        if (!stream_) return;
        Pa_StopStream(stream_);  // plays what is buffered, then stops
        Pa_CloseStream(stream_);
        stream_ = nullptr;
    }

    bool pacesTime() const override { return true; }
    PlatformStatus status() const override { return status_; }

private:
    // What the sound system said, rather than PortAudio's "Unanticipated
    // host error" that stands for any of its failures.
    static std::string failureReason(PaError result) {
        if (std::string said = lastSoundSystemMessage(); !said.empty()) return said;
        if (result == paUnanticipatedHostError) {
            const PaHostErrorInfo* host = Pa_GetLastHostErrorInfo();
            if (host != nullptr && host->errorText != nullptr && *host->errorText != '\0') return host->errorText;
        }
        return Pa_GetErrorText(result);
    }

    PaStream* stream_;
    std::string name_;
    PlatformStatus status_;
};

#ifdef OLMAR_HAVE_ALSA
// ALSA's own messages go to standard error, torva's log, as torva's other
// remarks do: while the screen is up that log is held off the screen.
void alsaMessage(const char* file, int line, const char* function, int error, const char* format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::string message = text;
    if (error != 0) message += std::string(": ") + snd_strerror(error);
    std::fprintf(stderr, "torva: ALSA (%s:%d, %s): %s\n", file, line, function, message.c_str());
    std::lock_guard hold(soundSystemMessageLock);
    soundSystemMessage = std::move(message);
}
#endif

// PortAudio's probe of the sound systems (ALSA, JACK) writes pages of
// diagnostics to standard error on machines where one of them is not set
// up; torva says itself what failed, so the probe runs with standard error
// muted.
PaError quietInitialize() {
#ifdef OLMAR_HAVE_ALSA
    snd_lib_error_set_handler(alsaMessage);
#endif
    int saved = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    PaError result = Pa_Initialize();
    if (saved >= 0 && null >= 0) dup2(saved, STDERR_FILENO);
    if (null >= 0) close(null);
    if (saved >= 0) close(saved);
    return result;
}

std::string outputDeviceNames() {
    std::string names;
    for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (!info || info->maxOutputChannels < 1) continue;
        names += names.empty() ? "" : ", ";
        names += '"';
        names += info->name;
        names += '"';
    }
    return names;
}

// The named output device: an exact name, or a part that only one output device's name has.
PaDeviceIndex findDevice(const std::string& name) {
    if (name == "default") return Pa_GetDefaultOutputDevice();
    PaDeviceIndex partial = paNoDevice;
    int partialCount = 0;
    for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (!info || info->maxOutputChannels < 1) continue;
        std::string deviceName = info->name;
        if (deviceName == name) return i;
        if (deviceName.find(name) != std::string::npos) {
            partial = i;
            ++partialCount;
        }
    }
    return partialCount == 1 ? partial : paNoDevice;
}

}  // namespace

PlatformStatus openSoundDevice(const std::string& device, unsigned sampleRate, std::unique_ptr<AudioSink>& sink) {
    sink.reset();
    PaError result = quietInitialize();
    if (result != paNoError) {
        return platformFailure(EIO, std::string("sound device: PortAudio cannot start: ") + Pa_GetErrorText(result) +
                                        "; " + fileAlternatives);
    }
    PaDeviceIndex index = findDevice(device);
    if (index == paNoDevice) {
        std::string names = outputDeviceNames();
        std::string text = device == "default" ? "sound device: there is no default output device"
                                               : "sound device: no output device is named \"" + device + "\"";
        text += names.empty() ? "; this machine has no output device" : "; output devices: " + names;
        text += "; " + fileAlternatives;
        Pa_Terminate();
        return platformFailure(ENODEV, std::move(text));
    }
    PaStreamParameters output{};
    output.device = index;
    output.channelCount = 1;
    output.sampleFormat = paInt16;
    output.suggestedLatency = Pa_GetDeviceInfo(index)->defaultHighOutputLatency;
    PaStream* stream = nullptr;
    result = Pa_OpenStream(&stream, nullptr, &output, sampleRate, paFramesPerBufferUnspecified, paNoFlag, nullptr,
                           nullptr);
    if (result == paNoError) result = Pa_StartStream(stream);
    if (result != paNoError) {
        std::string text = std::string("sound device \"") + Pa_GetDeviceInfo(index)->name + "\" cannot play " +
                           std::to_string(sampleRate) + " Hz mono: " + Pa_GetErrorText(result) + "; " +
                           fileAlternatives;
        if (stream) Pa_CloseStream(stream);
        Pa_Terminate();
        return platformFailure(EIO, std::move(text));
    }
    lastSoundSystemMessage();  // what the probe said is no failure of playing
    sink = std::make_unique<PortAudioSink>(stream, Pa_GetDeviceInfo(index)->name);
    return {};
}

std::string listSoundDevices() {
    if (quietInitialize() != paNoError) return {};
    std::string names = outputDeviceNames();
    Pa_Terminate();
    return names;
}
