// giflib's decoder: the whole file slurped into its saved images.
#include <gif_lib.h>

#include "peer_decoders.h"

size_t giflibDecodeFile(const char* path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path, &error);
    if (!gif) return 0;
    size_t decoded = 0;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0)
        decoded = (size_t)gif->SavedImages[0].ImageDesc.Width * gif->SavedImages[0].ImageDesc.Height;
    DGifCloseFile(gif, &error);
    return decoded;
}
