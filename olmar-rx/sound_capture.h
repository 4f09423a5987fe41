// Live audio from a sound device through PortAudio: one channel of floating
// point samples, read in blocks. Without PortAudio in the build, opening
// says so.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>

class SoundCapture {
public:
    virtual ~SoundCapture() = default;
    virtual unsigned rate() const = 0;
    // Fills out, waiting for the device; false when the device failed.
    virtual bool read(std::span<float> out) = 0;
};

// device: "default", or a part of a device's name. The rate is 11025 Hz
// where the device offers it, else the device's own. Null with a one-line
// reason in error.
std::unique_ptr<SoundCapture> openSoundCapture(const std::string& device, int channel, std::string& error);
