// Any bytes as the audio stream on standard input: the size settling and
// libsndfile's reading must refuse or read them, never overrun.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AudioRecording recording;
    std::string error;
    readRecordingFromBytes(std::vector<unsigned char>(data, data + size), "fuzz", 1, recording, error);
    return 0;
}
