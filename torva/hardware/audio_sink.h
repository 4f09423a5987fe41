// AudioSink: where the rendered audio of the simulated PC goes (a sound
// device, a WAV file, a WAV stream on standard output). Samples are signed
// 16-bit mono at the rate the sink was opened with.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform_status.h"

class AudioSink {
public:
    virtual ~AudioSink() = default;
    // Takes the next samples. A sound device blocks here until they fit,
    // which is what paces the simulated PC against the sound card's clock.
    // A sink that fails tells it once through the platform's reporter and
    // returns the failure from then on; it takes no more samples, but the
    // machine goes on.
    virtual PlatformStatus write(std::span<const int16_t> samples) = 0;
    // Completes the output (the WAV sizes and its final name, the device's
    // last buffer).
    virtual void finish() {}
    // Ends the output of a run that failed or was refused: a WAV file is
    // removed, so that nothing of the run is left. A device just stops.
    virtual void abandon() { finish(); }
    // True for a sound device: its blocking write paces virtual time.
    virtual bool pacesTime() const { return false; }
    // Success while all is well, else the failure.
    virtual PlatformStatus status() const { return {}; }
};
