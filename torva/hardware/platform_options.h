// How torva's platform is realised on this machine, as the command line
// (--audio, --rate, --waveform, --ptt, --modem, --realtime) asks:
// buildPlatform opens what the options name (the audio target, the
// transmitter key's serial device, the parallel port of the D/A modem) and
// builds the simulated PC on top.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio_sink.h"
#include "platform_status.h"
#include "ppdev_port.h"
#include "ptt_serial.h"
#include "simulated_pc.h"

class KeySource;

struct PlatformOptions {
    std::string audio = "default";  // "default", a device name, a FILE.wav, or "-" (standard output)
    unsigned rate = 48000;          // sample rate, 8000 to 192000 Hz
    Waveform waveform = Waveform::sine;
    std::string pttDevice;    // empty: the serial device of the pttPort setting
    std::string modemDevice;  // empty: no real parallel port
    bool realtime = false;    // pace file or standard-output rendering to the wall clock
};

// True when the signal goes out in real time, so that the transmitter is
// keyed: a sound device, --realtime, or a key line named with --ptt. A
// file or stream rendered as fast as possible never touches a serial port.
bool keysTransmitter(const PlatformOptions& options);
// True when the audio goes to a WAV file or standard output.
bool audioToFile(const PlatformOptions& options);

// What buildPlatform opened; members stay null when not asked for. The
// SimulatedPc is started (its machine thread runs if it has one).
struct Platform {
    std::unique_ptr<AudioSink> audio;
    std::unique_ptr<PttSerial> ptt;  // null when the transmitter is not keyed
    std::unique_ptr<PpdevPort> modem;
    std::unique_ptr<SimulatedPc> pc;
    ~Platform();  // stops the machine and completes the audio, in that order
};

// Whether the platform can carry a transmission now: the audio output has
// not failed, and the key line that stands for pttPort opens where the
// transmitter is keyed at all. A failure's text says what failed, that
// nothing is sent, and what to do.
PlatformStatus readyToTransmit(Platform& platform, uint16_t pttPort);

// Opens the --ptt and --modem devices and the audio target (file or device),
// and builds the SimulatedPc (keys may be null and set later through
// SimulatedPc::setKeySource). A failure's text names the alternatives;
// nothing is left open on failure.
PlatformStatus buildPlatform(const PlatformOptions& options, KeySource* keys, Platform& platform);
