#include "sound_capture.h"

std::unique_ptr<SoundCapture> openSoundCapture(const std::string&, int, std::string& error) {
    error = "this olmar-rx was built without PortAudio: it can only read audio files";
    return nullptr;
}
