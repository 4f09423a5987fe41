// Built without PortAudio: no sound device, only audio files.
#include "portaudio_sink.h"

#include <cerrno>

PlatformStatus openSoundDevice(const std::string& device, unsigned, std::unique_ptr<AudioSink>& sink) {
    sink.reset();
    return platformFailure(ENODEV, "sound device \"" + device +
                                       "\": this torva was built without sound device support (PortAudio); only "
                                       "audio files are possible: --audio FILE.wav or --audio - for standard output");
}

std::string listSoundDevices() { return {}; }
