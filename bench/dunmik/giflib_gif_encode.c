/* giflib's encoder as a whole process, to time beside dunmik's:
 *   giflib_gif_encode PICTURE.raw WIDTH HEIGHT ENTRIES OUT.gif
 * reads one byte per pixel (as dunmik_bench --write-pictures leaves them)
 * and writes a GIF with a grey colour table of ENTRIES entries, line by
 * line with EGifPutLine. */
#include <gif_lib.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 6) {
        fprintf(stderr, "usage: giflib_gif_encode PICTURE.raw WIDTH HEIGHT ENTRIES OUT.gif\n");
        return 2;
    }
    const int width = atoi(argv[2]), height = atoi(argv[3]), entries = atoi(argv[4]);
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || entries < 2 || entries > 256) return 2;
    FILE* raw = fopen(argv[1], "rb");
    GifPixelType* row = malloc((size_t)width);
    GifColorType ramp[256];
    for (int i = 0; i < entries; ++i) {
        const GifByteType grey = (GifByteType)(i * 255 / (entries - 1));
        ramp[i].Red = ramp[i].Green = ramp[i].Blue = grey;
    }
    ColorMapObject* map = GifMakeMapObject(entries, ramp);
    int error = 0;
    GifFileType* gif = EGifOpenFileName(argv[5], false, &error);
    if (!raw || !row || !map || !gif) return 1;
    int status = EGifPutScreenDesc(gif, width, height, 6, 0, map) == GIF_OK &&
                 EGifPutImageDesc(gif, 0, 0, width, height, false, NULL) == GIF_OK;
    for (int y = 0; status && y < height; ++y)
        status = fread(row, 1, (size_t)width, raw) == (size_t)width && EGifPutLine(gif, row, width) == GIF_OK;
    status = EGifCloseFile(gif, &error) == GIF_OK && status;
    GifFreeMapObject(map);
    free(row);
    fclose(raw);
    return status ? 0 : 1;
}
