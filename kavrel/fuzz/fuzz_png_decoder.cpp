// Fuzz target: arbitrary bytes as a PNG file, through kavrel's libspng decoder.
#include "picture_decoders.h"
#include "picture_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzPictureDecoder(decodePng, data, size);
}
