// WavFileSink: the rendered audio as a WAV file (16-bit PCM, mono), or as a
// WAV stream on standard output for "-".
//
// A named pipe or a device of that name is written as a stream. A file is
// written under a hidden temporary name beside it (a StagedFile) and
// renamed to its name by finish() once it is complete, so that a run that
// fails or is refused leaves an existing file of that name as it was:
// abandon(), and a finish() after a failed write, remove the temporary file
// instead. A file that holds nothing but silence (a run in which nothing was
// sent) is not published on any way out either: an existing file of that
// name stays as it was. The header is written first with the sizes unknown
// and completed by finish(). If the program ends by a signal the cleanup
// path completes it and renames it (pwrite and rename, async-signal-safe),
// so an interrupted transmission still leaves a valid file under its name.
// Standard output that is a pipe cannot be patched: its sizes stay
// 0xFFFFFFFF, which players read as "until the end of the stream"; standard
// output redirected to a regular file is patched like a file.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio_sink.h"
#include "staged_file.h"

class WavFileSink final : public AudioSink {
public:
    // path "-" is standard output. Leaves `sink` null on failure.
    static PlatformStatus open(const std::string& path, unsigned sampleRate, std::unique_ptr<WavFileSink>& sink);
    ~WavFileSink() override;  // finishes the file
    WavFileSink(const WavFileSink&) = delete;
    WavFileSink& operator=(const WavFileSink&) = delete;

    PlatformStatus write(std::span<const int16_t> samples) override;
    void finish() override;
    void abandon() override;
    PlatformStatus status() const override { return status_; }

    static constexpr uint32_t kHeaderSize = 44;
    static constexpr uint32_t kUnknownSize = 0xFFFFFFFF;

private:
    WavFileSink(int fd, bool ownsFd, StagedFile staged, std::string name, unsigned sampleRate,
                bool seekable, int64_t headerOffset);
    void detachFromCleanup();
    // Completes the file's header and gives it its name (or removes it).
    void completeFile();
    void fail(const char* what);

    int fd_;
    bool ownsFd_;                // false for standard output
    StagedFile staged_;          // nothing staged for standard output, a named pipe or a device
    std::string name_;           // the final path, or "standard output"
    PlatformStatus status_;
    bool finished_ = false;
    unsigned sampleRate_;
    bool seekable_;
    uint64_t written_ = 0;  // sample bytes after the header
    bool heard_ = false;    // a sample other than silence was written
    int64_t headerOffset_;
    std::vector<uint8_t> bytes_;  // little-endian conversion buffer on a big-endian machine
};
