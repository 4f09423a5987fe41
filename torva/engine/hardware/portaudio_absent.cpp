// Built without PortAudio: no sound device, only audio files.
#include "portaudio_sink.h"

std::unique_ptr<AudioSink> openSoundDevice(const std::string& device, unsigned, std::string& error) {
    error = "sound device \"" + device +
            "\": this torva was built without sound device support (PortAudio); only audio files are possible: "
            "--audio FILE.wav or --audio - for standard output";
    return nullptr;
}

std::string listSoundDevices() { return {}; }
