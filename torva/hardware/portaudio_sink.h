// PortAudio sound device as an AudioSink: blocking writes of 16-bit mono,
// which pace the simulated PC against the sound card's clock.
#pragma once

#include <memory>
#include <string>

#include "audio_sink.h"

// device: "default" or the name of an output device (exact, or a part of the
// name that only one output device has). On failure `sink` stays null and
// the text names the output devices and the audio file alternatives.
// Without PortAudio in the build the text says that only audio files are
// possible.
PlatformStatus openSoundDevice(const std::string& device, unsigned sampleRate, std::unique_ptr<AudioSink>& sink);
// Names of the output devices; empty when there are none (or no PortAudio).
std::string listSoundDevices();
