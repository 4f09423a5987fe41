// Fuzz target: arbitrary bytes as a WebP file, through kavrel's libwebp decoder.
#include "picture_decoders.h"
#include "picture_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzPictureDecoder(decodeWebp, data, size);
}
