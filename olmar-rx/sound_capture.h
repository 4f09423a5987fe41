// Live audio in blocks of one channel of floating point samples: from a
// sound device through PortAudio (without PortAudio in the build, opening
// says so), or from a WAV stream at the pace it arrives.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>

class SoundCapture {
public:
    virtual ~SoundCapture() = default;
    virtual unsigned rate() const = 0;
    // Fills out, waiting for the device; false when the device failed or
    // the stream ended.
    virtual bool read(std::span<float> out) = 0;
    // What the log calls the source, and what it says when read fails.
    virtual std::string source() const = 0;
    virtual std::string ended() const = 0;
    // The descriptor a stream is read from, -1 for a device.
    virtual int descriptor() const { return -1; }
};

// device: "default", or a part of a device's name. The rate is 11025 Hz
// where the device offers it, else the device's own. Null with a one-line
// reason in error.
std::unique_ptr<SoundCapture> openSoundCapture(const std::string& device, int channel, std::string& error);

// name "-": the WAV stream on standard input (as written to a pipe, sizes
// 0 or 0xFFFFFFFF read to its end), else a file or named pipe. Null with a
// one-line reason in error.
std::unique_ptr<SoundCapture> openStreamCapture(const std::string& name, int channel, std::string& error);
