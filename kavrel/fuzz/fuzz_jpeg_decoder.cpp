// Fuzz target: arbitrary bytes as a JPEG file, through kavrel's JPEG decoder
// (TurboJPEG's header check, libjpeg's rows).
#include "picture_decoders.h"
#include "picture_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzPictureDecoder(decodeJpeg, data, size);
}
