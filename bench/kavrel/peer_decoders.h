// The GIF decoders kavrel is measured against, each decoding the first
// image of a GIF file held in memory into one colour index per pixel.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// giflib's DGifSlurp from a file name; the number of pixels decoded, 0 on
// failure.
size_t giflibDecodeFile(const char* path);

// Wuffs' GIF decoder on the bytes of a whole file; the number of pixels
// decoded, 0 on failure. Only built where the Wuffs release file is there.
size_t wuffsDecode(const uint8_t* data, size_t size);

#ifdef __cplusplus
}
#endif
