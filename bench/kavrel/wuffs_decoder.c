// Wuffs' GIF decoder, to indexed pixels (one byte per pixel, like giflib's
// raster), with the palette plane in front of them.
#define WUFFS_IMPLEMENTATION
#define WUFFS_CONFIG__MODULES
#define WUFFS_CONFIG__MODULE__BASE
#define WUFFS_CONFIG__MODULE__GIF
#define WUFFS_CONFIG__MODULE__LZW
#include "wuffs-v0.4.c"

#include <stdlib.h>

#include "peer_decoders.h"

// Each failure leaves through done with decoded still 0, so a picture with zero width or height
// also reads as a failure to the callers.
size_t wuffsDecode(const uint8_t* data, size_t size) {
    wuffs_gif__decoder* decoder = wuffs_gif__decoder__alloc();
    if (!decoder) return 0;
    size_t decoded = 0;
    // The final true marks the source as closed: the whole file is in memory and no more bytes
    // will follow.
    wuffs_base__io_buffer source = wuffs_base__ptr_u8__reader((uint8_t*)data, size, true);
    wuffs_base__image_config config = {0};
    // Both start as NULL because the first goto done comes before the mallocs, and free(NULL) does
    // nothing.
    uint8_t* pixels = NULL;
    uint8_t* work = NULL;
    if (wuffs_gif__decoder__decode_image_config(decoder, &config, &source).repr) goto done;
    uint32_t width = wuffs_base__pixel_config__width(&config.pixcfg);
    uint32_t height = wuffs_base__pixel_config__height(&config.pixcfg);
    wuffs_base__pixel_config__set(&config.pixcfg, WUFFS_BASE__PIXEL_FORMAT__INDEXED__BGRA_BINARY,
                                  WUFFS_BASE__PIXEL_SUBSAMPLING__NONE, width, height);
    // The palette plane takes 1024 bytes ahead of the indices, so a 400 x 400 picture needs 1024 +
    // 160000 = 161024 bytes.
    size_t pixelsSize = WUFFS_BASE__PIXEL_FORMAT__INDEXED__PALETTE_BYTE_LENGTH + (size_t)width * height;
    size_t workSize = (size_t)wuffs_gif__decoder__workbuf_len(decoder).max_incl;
    pixels = malloc(pixelsSize);
    // malloc(0) may return NULL, which the next check would take for lack of memory.
    work = malloc(workSize ? workSize : 1);
    if (!pixels || !work) goto done;
    wuffs_base__pixel_buffer buffer;
    if (wuffs_base__pixel_buffer__set_from_slice(&buffer, &config.pixcfg, wuffs_base__make_slice_u8(pixels, pixelsSize))
            .repr)
        goto done;
    if (wuffs_gif__decoder__decode_frame(decoder, &buffer, &source, WUFFS_BASE__PIXEL_BLEND__SRC,
                                         wuffs_base__make_slice_u8(work, workSize), NULL)
            .repr)
        goto done;
    decoded = (size_t)width * height;
done:
    free(work);
    free(pixels);
    free(decoder);
    return decoded;
}
