// WAV output: header, little-endian samples, and the completion of the
// header both on a normal end and from the cleanup path after a signal.
#include "wav_file_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "shutdown.h"
#include "staged_file.h"
#include "write_all.h"

namespace {

using Header = std::array<uint8_t, WavFileSink::kHeaderSize>;

void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

// The 44-byte header of 16-bit mono PCM; sizes that a 32-bit field cannot
// hold, or that are not known, are written as 0xFFFFFFFF.
Header makeHeader(unsigned sampleRate, uint64_t dataBytes, bool known) {
    Header h{};
    const bool fits = known && dataBytes <= WavFileSink::kUnknownSize - 36;
    const uint32_t data = fits ? static_cast<uint32_t>(dataBytes) : WavFileSink::kUnknownSize;
    const uint32_t riff = fits ? data + 36 : WavFileSink::kUnknownSize;
    std::memcpy(h.data(), "RIFF", 4);
    put32(&h[4], riff);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    put32(&h[16], 16);              // fmt chunk size
    put16(&h[20], 1);               // PCM
    put16(&h[22], 1);               // mono
    put32(&h[24], sampleRate);
    put32(&h[28], sampleRate * 2);  // bytes per second
    put16(&h[32], 2);               // bytes per sample frame
    put16(&h[34], 16);              // bits per sample
    std::memcpy(&h[36], "data", 4);
    put32(&h[40], data);
    return h;
}


// The one WAV file that the cleanup path completes. Plain atomics only: the
// cleanup may run in a signal handler.
std::atomic<int> activeFd{-1};
std::atomic<uint64_t> activeBytes{0};
std::atomic<int64_t> activeOffset{0};
std::atomic<unsigned> activeRate{0};
// Whether the active file holds anything but silence, that is whether
// anything was sent: only then does the cleanup give it its name.
std::atomic<bool> activeHeard{false};
// The temporary and the final name of the active file (null for standard
// output); the strings belong to the sink, which detaches before they go.
std::atomic<const char*> activeTemporary{nullptr};
std::atomic<const char*> activeName{nullptr};

// Writes the true sizes into the header and cuts a partly written last
// block; false when either fails.
bool patchHeader(int fd, int64_t offset, unsigned rate, uint64_t bytes) {
    Header h = makeHeader(rate, bytes, true);
    const bool patched = ::pwrite(fd, h.data(), h.size(), offset) == static_cast<ssize_t>(h.size());
    const bool cut = ::ftruncate(fd, offset + WavFileSink::kHeaderSize + static_cast<int64_t>(bytes)) == 0;
    return patched && cut;
}

void completeActiveWav() {
    int fd = activeFd.exchange(-1);
    if (fd < 0) return;
    patchHeader(fd, activeOffset.load(), activeRate.load(), activeBytes.load());
    const char* temporary = activeTemporary.exchange(nullptr);
    const char* name = activeName.exchange(nullptr);
    if (!temporary || !name) return;
    if (activeHeard.load())
        ::rename(temporary, name);
    else
        ::unlink(temporary);
}

}  // namespace

PlatformStatus WavFileSink::open(const std::string& path, unsigned sampleRate, std::unique_ptr<WavFileSink>& sink) {
    sink.reset();
    const bool toStdout = path == "-";
    // A regular file (or a name not yet taken) is written under a temporary
    // name beside it; a named pipe or a device (a player reading a FIFO, say)
    // is written as a stream. The signal cleanup completes and names the
    // file itself, so an interrupted transmission still leaves a finished WAV.
    StagedFile staged;
    errno = 0;
    if (!toStdout && !staged.begin(path, StagedFile::OnSignal::ownerCompletes)) {
        const int error = errno != 0 ? errno : EISDIR;
        return platformFailure(error, "cannot create the audio file " + path + ": " + std::strerror(error));
    }
    int fd = toStdout ? STDOUT_FILENO : ::open(staged.writeName().c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return platformFailure(error, "cannot create the audio file " + path + ": " + std::strerror(error));
    }
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const off_t offset = regular ? ::lseek(fd, 0, SEEK_CUR) : -1;
    const bool seekable = regular && offset >= 0;
    const std::string name = toStdout ? "standard output" : path;

    Header h = makeHeader(sampleRate, 0, false);
    if (!writeAll(fd, h)) {
        const int error = errno;
        if (!toStdout) ::close(fd);
        return platformFailure(error, "cannot write the audio file " + name + ": " + std::strerror(error));
    }
    sink.reset(new WavFileSink(fd, !toStdout, std::move(staged), name, sampleRate, seekable, offset));
    if (seekable) {
        static std::once_flag registered;
        std::call_once(registered, [] { addCleanup(completeActiveWav); });
        activeBytes = 0;
        activeOffset = offset;
        activeRate = sampleRate;
        activeHeard = false;
        activeTemporary = sink->staged_.staged() ? sink->staged_.writeName().c_str() : nullptr;
        activeName = sink->staged_.staged() ? sink->staged_.finalName().c_str() : nullptr;
        activeFd = fd;
    }
    return {};
}

WavFileSink::WavFileSink(int fd, bool ownsFd, StagedFile staged, std::string name, unsigned sampleRate,
                         bool seekable, int64_t headerOffset)
    : fd_(fd),
      ownsFd_(ownsFd),
      staged_(std::move(staged)),
      name_(std::move(name)),
      sampleRate_(sampleRate),
      seekable_(seekable),
      headerOffset_(headerOffset) {}

WavFileSink::~WavFileSink() { finish(); }

PlatformStatus WavFileSink::write(std::span<const int16_t> samples) {
    if (!status_.ok()) return status_;
    if (finished_) return platformFailure(EBADF, "the audio file " + name_ + " is already complete");
    // The file's byte order is little-endian: on such a machine the samples
    // are written as they lie, without a copy.
    std::span<const uint8_t> bytes;
    if constexpr (std::endian::native == std::endian::little) {
        bytes = {reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * 2};
    } else {
        bytes_.resize(samples.size() * 2);
        for (size_t i = 0; i < samples.size(); ++i) put16(&bytes_[2 * i], static_cast<uint16_t>(samples[i]));
        bytes = bytes_;
    }
    if (!writeAll(fd_, bytes)) {
        const int error = errno;
        status_ = platformFailure(error, "cannot write the audio to " + name_ + ": " + std::strerror(error));
        reportPlatformFailure(status_);
        return status_;
    }
    if (!heard_) {
        heard_ = std::any_of(samples.begin(), samples.end(), [](int16_t sample) { return sample != 0; });
        if (heard_ && activeFd.load() == fd_) activeHeard = true;
    }
    if (activeFd.load() == fd_) activeBytes.fetch_add(bytes.size());
    written_ += bytes.size();
    return {};
}

void WavFileSink::detachFromCleanup() {
    if (activeFd.load() != fd_) return;
    activeFd = -1;
    activeTemporary = nullptr;
    activeName = nullptr;
}

void WavFileSink::finish() {
    if (finished_) return;
    finished_ = true;
    const bool wasOk = status_.ok();
    completeFile();
    // Told once the file is settled: the telling may wait for a key.
    if (wasOk && !status_.ok()) reportPlatformFailure(status_);
}

void WavFileSink::completeFile() {
    // From here until the file has its name no signal can end the program.
    CleanupSection completing;
    detachFromCleanup();
    if (seekable_ && !patchHeader(fd_, headerOffset_, sampleRate_, written_)) fail("cannot complete the audio file");
    if (!ownsFd_) return;  // standard output stays open
    if (::close(fd_) != 0) fail("cannot complete the audio file");
    if (!staged_.staged()) return;  // a stream has no name to give
    // A file that could not be written in full is no transmission, and one
    // of silence holds none: it goes.
    if (!status_.ok() || !heard_) staged_.discard();
    else if (!staged_.commit()) fail("cannot name the audio file");
}

// The first failure of completing the file is the one kept.
void WavFileSink::fail(const char* what) {
    if (!status_.ok()) return;
    const int error = errno;
    status_ = platformFailure(error, std::string(what) + " " + name_ + ": " + std::strerror(error));
}

void WavFileSink::abandon() {
    if (finished_) return;
    CleanupSection removing;
    finished_ = true;
    detachFromCleanup();
    if (ownsFd_) ::close(fd_);
    staged_.discard();
}
