// Live input from a WAV stream (standard input, a file or a named pipe),
// read through libsndfile block by block as the stream delivers it: a pipe
// is read forwards only, and a size the writer could not know (0 or
// 0xFFFFFFFF, as torva and sox write to a pipe) is read to the stream's end.
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "audio_input.h"
#include "sound_capture.h"

namespace {

class StreamCapture final : public SoundCapture {
public:
    StreamCapture(SNDFILE* file, int fd, std::string name, unsigned rate, int channels, int channel)
        : file_(file), fd_(fd), name_(std::move(name)), rate_(rate), channels_(size_t(channels)),
          channel_(size_t(channel)) {}
    ~StreamCapture() override { sf_close(file_); }
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    unsigned rate() const override { return rate_; }
    std::string source() const override { return name_; }
    int descriptor() const override { return fd_; }
    std::string ended() const override {
        return sf_error(file_) != SF_ERR_NO_ERROR ? name_ + ": " + sf_strerror(file_) : name_ + " ended";
    }
    bool read(std::span<float> out) override {
        if (done_) return false;
        frames_.resize(out.size() * channels_);
        const sf_count_t got = sf_readf_float(file_, frames_.data(), sf_count_t(out.size()));
        const auto whole = size_t(std::max<sf_count_t>(got, 0));
        for (size_t i = 0; i < whole; ++i) out[i] = frames_[i * channels_ + channel_ - 1];
        // The last piece of the stream, filled up with silence.
        std::fill(out.begin() + std::ptrdiff_t(whole), out.end(), 0.0f);
        done_ = whole < out.size();
        return whole > 0;
    }

private:
    SNDFILE* file_;
    int fd_;
    std::string name_;
    unsigned rate_;
    size_t channels_, channel_;
    std::vector<float> frames_;
    bool done_ = false;
};

}  // namespace

std::unique_ptr<SoundCapture> openStreamCapture(const std::string& name, int channel, std::string& error) {
    const bool standardInput = name == "-";
    const std::string shown = standardInput ? "standard input" : name;
    const int fd = standardInput ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = name + ": cannot open: " + std::strerror(errno);
        return nullptr;
    }
    SF_INFO info{};
    // libsndfile closes the descriptor of a name (on failure too); standard input stays open.
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, standardInput ? SF_FALSE : SF_TRUE);
    if (!file) {
        error = shown + ": not a WAV stream that can be read (" + sf_strerror(nullptr) + ")";
        return nullptr;
    }
    if (info.samplerate < int(kLowestRate) || info.samplerate > int(kHighestRate) || channel < 1 ||
        channel > info.channels) {
        error = shown + (channel > info.channels
                             ? ": has " + std::to_string(info.channels) + " channel(s), no channel " + std::to_string(channel)
                             : ": sample rate " + std::to_string(info.samplerate) + " Hz is outside 8000 to 96000 Hz");
        sf_close(file);
        return nullptr;
    }
    return std::make_unique<StreamCapture>(file, fd, shown, unsigned(info.samplerate), info.channels, channel);
}
