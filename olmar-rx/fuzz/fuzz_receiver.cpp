// Any bytes as the samples of a recording (signed 8-bit at 8000 Hz, a
// little over eight seconds at most): finding the tones, the phasing and
// the lines, and reading the pictures, must end with pictures or a status,
// never overrun or loop.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "receiver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<float> samples;
    for (size_t i = 0; i < size && i < 65536; ++i) samples.push_back(float(int8_t(data[i])) / 128.0f);
    ReceiverOptions options;
    options.model.pixels = 64;  // small pictures: each input quickly done
    receiveTransmissions(samples, 8000, options);
    return 0;
}
