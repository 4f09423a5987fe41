#include "audio_input.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>

namespace {

// The most of a stream's beginning held to find a WAV header's data chunk
// (other chunks may come before it).
constexpr size_t kLargestHead = size_t(1) << 20;
// The largest data chunk a WAV states, kept even.
constexpr uint32_t kLargestData = 0xFFFFFFFEu;

uint32_t word32(const std::vector<unsigned char>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

void putWord32(std::vector<unsigned char>& b, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = static_cast<unsigned char>(value >> (8 * i));
}

bool isWav(const std::vector<unsigned char>& b) {
    return b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WAVE", 4) == 0;
}

// Where the data chunk's header lies, when head holds it whole.
std::optional<size_t> dataChunkOf(const std::vector<unsigned char>& head) {
    if (!isWav(head)) return std::nullopt;
    size_t at = 12;
    while (at + 8 <= head.size()) {
        if (std::memcmp(head.data() + at, "data", 4) == 0) return at;
        const uint32_t size = word32(head, at + 4);
        at += 8 + size_t(size) + (size & 1);
    }
    return std::nullopt;
}

}  // namespace

unsigned long long settleStreamedWavSizes(std::vector<unsigned char>& head) {
    const std::optional<size_t> at = dataChunkOf(head);
    if (!at || *at + 8 > kLargestData) return 0;
    uint32_t data = word32(head, *at + 4);
    if (data == 0 || data == 0xFFFFFFFFu) {
        data = uint32_t(kLargestData - *at - 8) & ~1u;
        putWord32(head, *at + 4, data);
    }
    const uint32_t riff = word32(head, 4);
    const unsigned long long length = *at + 8 + data;
    if (riff == 0 || riff == 0xFFFFFFFFu) putWord32(head, 4, uint32_t(std::min(0xFFFFFFFFull, length - 8)));
    return length;
}

// A stream read once from its start, as libsndfile's virtual I/O: its
// first bytes (the header) are held, so the header's reading may seek in
// them; beyond them it reads on, a seek forward skips what it passes.
struct AudioReader::Source {
    std::function<long(unsigned char*, size_t)> pull;  // bytes read, 0 at the end, -1 with errno set
    std::vector<unsigned char> head;
    sf_count_t length = 0;    // as the header states it
    sf_count_t position = 0;  // where libsndfile reads
    sf_count_t pulled = 0;    // bytes taken from the stream
    int failure = 0;          // errno of a failed read
    // The stream ended before the length its header states. Decoders of
    // blocks (ADPCM, G.72x) fill a block cut short with silence and go on
    // decoding silence up to the stated length, which may be gigabytes
    // from a few bytes: once it is cut short, nothing more is read.
    bool cutShort = false;

    long take(unsigned char* into, size_t count) {
        for (;;) {
            const long got = pull(into, count);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) failure = errno;
            return std::max(0L, got);
        }
    }

    // Takes the header: a WAV's up to its data chunk, another format (or a
    // WAV whose data chunk lies further on) whole.
    void takeHead() {
        unsigned char buffer[65536];
        bool ended = false;
        while (!ended && !(head.size() <= kLargestHead && dataChunkOf(head))) {
            const long got = take(buffer, sizeof buffer);
            head.insert(head.end(), buffer, buffer + got);
            ended = got == 0;
        }
        pulled = sf_count_t(head.size());
        const unsigned long long stated = settleStreamedWavSizes(head);
        // A stream that ended is as long as it is; one that goes on, as its
        // header says (its samples are read until they end).
        length = ended || stated == 0 ? pulled : sf_count_t(stated);
    }

    static sf_count_t lengthOf(void* self) { return static_cast<Source*>(self)->length; }
    static sf_count_t seek(sf_count_t offset, int whence, void* self) {
        auto* s = static_cast<Source*>(self);
        const sf_count_t base = whence == SEEK_CUR ? s->position : whence == SEEK_END ? s->length : 0;
        const sf_count_t target = base + offset;
        // Back into what was passed beyond the head cannot be.
        if (target < 0 || (target >= sf_count_t(s->head.size()) && target < s->pulled)) return -1;
        s->position = target;
        return target;
    }
    static sf_count_t read(void* out, sf_count_t count, void* self) {
        auto* s = static_cast<Source*>(self);
        auto* into = static_cast<unsigned char*>(out);
        sf_count_t done = 0;
        const auto headSize = sf_count_t(s->head.size());
        if (s->position < headSize) {
            const sf_count_t n = std::min(count, headSize - s->position);
            std::memcpy(into, s->head.data() + s->position, size_t(n));
            s->position += n;
            done = n;
        }
        unsigned char skipped[4096];
        while (done < count && s->position >= headSize) {
            if (s->pulled < s->position) {  // a seek forward: skip up to it
                const long got = s->take(skipped, size_t(std::min<sf_count_t>(sizeof skipped, s->position - s->pulled)));
                if (got == 0) return s->endedAt(done);
                s->pulled += got;
                continue;
            }
            const long got = s->take(into + done, size_t(count - done));
            if (got == 0) return s->endedAt(done);
            s->pulled += got;
            s->position += got;
            done += got;
        }
        return done;
    }
    sf_count_t endedAt(sf_count_t done) {
        cutShort = cutShort || pulled < length;
        return done;
    }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* self) { return static_cast<Source*>(self)->position; }
};

struct AudioReader::File {
    SNDFILE* handle = nullptr;
    ~File() {
        if (handle) sf_close(handle);
    }
};

AudioReader::AudioReader() = default;
AudioReader::~AudioReader() = default;

int AudioReader::open(const std::string& name, int channel, std::string& error) {
    if (name == "-") {
        source_ = std::make_unique<Source>();
        source_->pull = [](unsigned char* into, size_t count) { return long(::read(STDIN_FILENO, into, count)); };
        source_->takeHead();
        if (source_->failure != 0) {
            error = std::string("standard input: ") + std::strerror(source_->failure);
            return -1;
        }
        return openSource("standard input", channel, error);
    }
    file_ = std::make_unique<File>();
    SF_INFO info{};
    file_->handle = sf_open(name.c_str(), SFM_READ, &info);
    if (!file_->handle) {
        error = ::access(name.c_str(), R_OK) != 0 ? name + ": cannot open: " + std::strerror(errno)
                                                  : name + ": not an audio file that can be read (" + sf_strerror(nullptr) + ")";
        return -1;
    }
    return start(name, channel, info, error);
}

int AudioReader::openBytes(std::vector<unsigned char> bytes, const std::string& shown, int channel, std::string& error) {
    source_ = std::make_unique<Source>();
    size_t taken = 0;
    source_->pull = [bytes = std::move(bytes), taken](unsigned char* into, size_t count) mutable {
        const size_t n = std::min(count, bytes.size() - taken);
        if (n > 0) std::memcpy(into, bytes.data() + taken, n);
        taken += n;
        return long(n);
    };
    source_->takeHead();
    return openSource(shown, channel, error);
}

int AudioReader::openSource(const std::string& shown, int channel, std::string& error) {
    SF_VIRTUAL_IO io{&Source::lengthOf, &Source::seek, &Source::read, &Source::write, &Source::tell};
    SF_INFO info{};
    file_ = std::make_unique<File>();
    file_->handle = sf_open_virtual(&io, SFM_READ, &info, source_.get());
    if (!file_->handle) {
        error = shown + ": not an audio file that can be read (" + sf_strerror(nullptr) + ")";
        return -1;
    }
    return start(shown, channel, info, error);
}

int AudioReader::start(const std::string& shown, int channel, const SF_INFO& info, std::string& error) {
    shown_ = shown;
    if (info.samplerate < int(kLowestRate) || info.samplerate > int(kHighestRate)) {
        error = shown + ": sample rate " + std::to_string(info.samplerate) + " Hz is outside 8000 to 96000 Hz";
        return -1;
    }
    if (channel < 1 || channel > info.channels) {
        error = shown + ": has " + std::to_string(info.channels) + " channel(s), no channel " + std::to_string(channel);
        return -1;
    }
    rate_ = unsigned(info.samplerate);
    channel_ = channel;
    channels_ = info.channels;
    return 0;
}

long AudioReader::read(std::vector<float>& samples, size_t frames, std::string& error) {
    // The samples decoded while the stream was found cut short were given
    // with the last read; what would follow is made up.
    if (source_ && source_->cutShort) {
        samples.clear();
        return 0;
    }
    const auto channels = size_t(channels_);
    samples.resize(frames);
    // One channel is read straight into the samples; more are taken apart.
    if (channels > 1) frames_.resize(frames * channels);
    float* into = channels == 1 ? samples.data() : frames_.data();
    const sf_count_t got = std::max<sf_count_t>(0, sf_readf_float(file_->handle, into, sf_count_t(frames)));
    if (channels > 1)
        for (sf_count_t i = 0; i < got; ++i) samples[size_t(i)] = frames_[size_t(i) * channels + size_t(channel_ - 1)];
    samples.resize(size_t(got));
    if (source_ && source_->failure != 0) {
        error = shown_ + ": " + std::strerror(source_->failure);
        return -1;
    }
    if (sf_error(file_->handle) != SF_ERR_NO_ERROR) {
        error = shown_ + ": " + sf_strerror(file_->handle);
        return -1;
    }
    return long(got);
}

int readRecording(const std::string& name, int channel, AudioRecording& recording, std::string& error) {
    AudioReader reader;
    if (reader.open(name, channel, error) != 0) return -1;
    recording.rate = reader.rate();
    recording.samples.clear();
    std::vector<float> piece;
    for (;;) {
        const long got = reader.read(piece, kFramesAtOnce, error);
        if (got < 0) return -1;
        if (got == 0) return 0;
        recording.samples.insert(recording.samples.end(), piece.begin(), piece.end());
    }
}
