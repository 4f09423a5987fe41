#include "audio_input.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Frames read in one call: a few pages of samples (of each channel).
constexpr size_t kFramesAtOnce = 4096;

uint32_t word32(const std::vector<unsigned char>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

void putWord32(std::vector<unsigned char>& b, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = static_cast<unsigned char>(value >> (8 * i));
}

// libsndfile reading from a buffer in memory.
struct MemoryStream {
    std::vector<unsigned char> bytes;
    sf_count_t position = 0;

    static sf_count_t length(void* self) { return sf_count_t(static_cast<MemoryStream*>(self)->bytes.size()); }
    static sf_count_t seek(sf_count_t offset, int whence, void* self) {
        auto* s = static_cast<MemoryStream*>(self);
        const sf_count_t base = whence == SEEK_CUR ? s->position : whence == SEEK_END ? length(self) : 0;
        if (base + offset < 0) return -1;
        s->position = base + offset;
        return s->position;
    }
    static sf_count_t read(void* out, sf_count_t count, void* self) {
        auto* s = static_cast<MemoryStream*>(self);
        const sf_count_t left = std::max<sf_count_t>(0, length(self) - s->position);
        const sf_count_t n = std::min(count, left);
        if (n > 0) std::memcpy(out, s->bytes.data() + s->position, size_t(n));
        s->position += n;
        return n;
    }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* self) { return static_cast<MemoryStream*>(self)->position; }
};

bool readStandardInput(std::vector<unsigned char>& bytes, std::string& error) {
    unsigned char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = std::string("standard input: ") + std::strerror(errno);
            return false;
        }
        if (got == 0) return true;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
}

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

}  // namespace

void settleStreamedWavSizes(std::vector<unsigned char>& bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return;
    const auto total = uint32_t(std::min<size_t>(bytes.size(), 0xFFFFFFFFu));
    const uint32_t riff = word32(bytes, 4);
    if (riff == 0 || riff == 0xFFFFFFFFu || size_t(riff) + 8 > bytes.size()) putWord32(bytes, 4, total - 8);
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = word32(bytes, at + 4);
        const size_t left = bytes.size() - (at + 8);
        if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            if (size == 0 || size == 0xFFFFFFFFu || size > left) putWord32(bytes, at + 4, uint32_t(std::min<size_t>(left, 0xFFFFFFF0u)));
            return;
        }
        if (size > left) return;
        at += 8 + size + (size & 1);
    }
}

namespace {

// Checks what libsndfile opened and takes the chosen channel.
// sizeBound: bytes of the file or stream, beyond which no header's length is
// believed before the samples arrive.
int takeChannel(SNDFILE* file, const SF_INFO& info, sf_count_t sizeBound, const std::string& shown, int channel,
                AudioRecording& recording, std::string& error) {
    if (info.samplerate < int(kLowestRate) || info.samplerate > int(kHighestRate)) {
        error = shown + ": sample rate " + std::to_string(info.samplerate) + " Hz is outside 8000 to 96000 Hz";
        return -1;
    }
    if (channel < 1 || channel > info.channels) {
        error = shown + ": has " + std::to_string(info.channels) + " channel(s), no channel " + std::to_string(channel);
        return -1;
    }
    recording.rate = unsigned(info.samplerate);
    std::vector<float>& samples = recording.samples;
    samples.clear();
    // The length the header states, as far as the bytes can hold it (a
    // header may claim any length); a longer stream grows as it comes.
    if (info.frames > 0) samples.reserve(size_t(std::min<sf_count_t>(info.frames, sizeBound)));
    const auto channels = size_t(info.channels);
    std::vector<float> frames(channels > 1 ? kFramesAtOnce * channels : 0);
    for (;;) {
        // One channel is read straight into the recording; more are taken apart.
        const size_t have = samples.size();
        samples.resize(have + kFramesAtOnce);
        float* into = channels == 1 ? samples.data() + have : frames.data();
        const sf_count_t got = std::max<sf_count_t>(0, sf_readf_float(file, into, sf_count_t(kFramesAtOnce)));
        if (channels > 1)
            for (sf_count_t i = 0; i < got; ++i) samples[have + size_t(i)] = frames[size_t(i) * channels + size_t(channel - 1)];
        samples.resize(have + size_t(got));
        if (got == 0) break;
    }
    if (sf_error(file) != SF_ERR_NO_ERROR) {
        error = shown + ": " + sf_strerror(file);
        return -1;
    }
    return 0;
}

}  // namespace

int readRecordingFromBytes(std::vector<unsigned char> bytes, const std::string& shown, int channel,
                           AudioRecording& recording, std::string& error) {
    MemoryStream stream;
    stream.bytes = std::move(bytes);
    settleStreamedWavSizes(stream.bytes);
    SF_VIRTUAL_IO io{&MemoryStream::length, &MemoryStream::seek, &MemoryStream::read, &MemoryStream::write,
                     &MemoryStream::tell};
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open_virtual(&io, SFM_READ, &info, &stream));
    if (!file) {
        error = shown + ": not an audio file that can be read (" + sf_strerror(nullptr) + ")";
        return -1;
    }
    return takeChannel(file.get(), info, sf_count_t(stream.bytes.size()), shown, channel, recording, error);
}

int readRecording(const std::string& name, int channel, AudioRecording& recording, std::string& error) {
    if (name == "-") {
        std::vector<unsigned char> bytes;
        if (!readStandardInput(bytes, error)) return -1;
        return readRecordingFromBytes(std::move(bytes), "standard input", channel, recording, error);
    }
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(name.c_str(), SFM_READ, &info));
    if (!file) {
        if (::access(name.c_str(), R_OK) != 0) {
            error = name + ": cannot open: " + std::strerror(errno);
        } else {
            error = name + ": not an audio file that can be read (" + sf_strerror(nullptr) + ")";
        }
        return -1;
    }
    struct stat status{};
    const sf_count_t size = ::stat(name.c_str(), &status) == 0 ? sf_count_t(status.st_size) : 0;
    return takeChannel(file.get(), info, size, name, channel, recording, error);
}
