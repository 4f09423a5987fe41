// Any bytes as the audio stream on standard input: the size settling and
// libsndfile's reading must refuse or read them, never overrun, and never
// decode more than the bytes hold. The samples are read piece by piece as
// the receiver reads them and let go.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AudioReader reader;
    std::string error;
    if (reader.openBytes(std::vector<unsigned char>(data, data + size), "fuzz", 1, error) != 0) return 0;
    std::vector<float> piece;
    while (reader.read(piece, kFramesAtOnce, error) > 0) {
    }
    return 0;
}
