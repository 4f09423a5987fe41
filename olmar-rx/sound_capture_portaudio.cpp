#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>

#include <vector>

#include "sound_capture.h"

namespace {

class PortAudioCapture final : public SoundCapture {
public:
    PortAudioCapture(PaStream* stream, std::string name, unsigned rate, int channels, int channel)
        : stream_(stream), name_(std::move(name)), rate_(rate), channels_(channels), channel_(channel) {}
    ~PortAudioCapture() override {
        Pa_StopStream(stream_);
        Pa_CloseStream(stream_);
        Pa_Terminate();
    }
    unsigned rate() const override { return rate_; }
    std::string source() const override { return name_; }
    std::string ended() const override { return "the sound device stopped delivering"; }
    bool read(std::span<float> out) override {
        frames_.resize(out.size() * size_t(channels_));
        const PaError result = Pa_ReadStream(stream_, frames_.data(), static_cast<unsigned long>(out.size()));
        // An overflow lost a few samples; the receiver copes with that.
        if (result != paNoError && result != paInputOverflowed) return false;
        for (size_t i = 0; i < out.size(); ++i) out[i] = frames_[i * size_t(channels_) + size_t(channel_ - 1)];
        return true;
    }

private:
    PaStream* stream_;
    std::string name_;
    unsigned rate_;
    int channels_, channel_;
    std::vector<float> frames_;
};

// PortAudio's probe of the sound systems writes pages of diagnostics on
// machines where ALSA or JACK is not set up; olmar-rx says itself what
// failed, so standard error is muted while it probes.
class MutedStandardError {
public:
    MutedStandardError() : saved_(::dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~MutedStandardError() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    MutedStandardError(const MutedStandardError&) = delete;
    MutedStandardError& operator=(const MutedStandardError&) = delete;

private:
    int saved_;
};

PaDeviceIndex findDevice(const std::string& name) {
    if (name == "default") return Pa_GetDefaultInputDevice();
    for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (info && info->maxInputChannels > 0 && std::string(info->name).find(name) != std::string::npos) return i;
    }
    return paNoDevice;
}

}  // namespace

std::unique_ptr<SoundCapture> openSoundCapture(const std::string& device, int channel, std::string& error) {
    PaError started;
    {
        MutedStandardError muted;
        started = Pa_Initialize();
    }
    if (started != paNoError) {
        error = "the sound system cannot be started";
        return nullptr;
    }
    const PaDeviceIndex index = findDevice(device);
    const PaDeviceInfo* info = index == paNoDevice ? nullptr : Pa_GetDeviceInfo(index);
    if (!info || info->maxInputChannels < 1) {
        Pa_Terminate();
        error = "no sound input device \"" + device + "\"";
        return nullptr;
    }
    if (channel > info->maxInputChannels) {
        Pa_Terminate();
        error = std::string(info->name) + " has no input channel " + std::to_string(channel);
        return nullptr;
    }
    PaStreamParameters input{};
    input.device = index;
    input.channelCount = channel;
    input.sampleFormat = paFloat32;
    input.suggestedLatency = info->defaultHighInputLatency;
    double rate = 11025;
    if (Pa_IsFormatSupported(&input, nullptr, rate) != paFormatIsSupported) rate = info->defaultSampleRate;
    PaStream* stream = nullptr;
    if (Pa_OpenStream(&stream, &input, nullptr, rate, 1024, paClipOff, nullptr, nullptr) != paNoError ||
        Pa_StartStream(stream) != paNoError) {
        if (stream) Pa_CloseStream(stream);
        Pa_Terminate();
        error = std::string(info->name) + ": cannot record from it";
        return nullptr;
    }
    return std::make_unique<PortAudioCapture>(stream, device, unsigned(rate), channel, channel);
}
