// One peer decoder as a whole process, to be timed beside kavrel's:
//   giflib_gif_decode FILE.gif     wuffs_gif_decode FILE.gif
// Exit status 0 when the first image was decoded.
#include <stdio.h>
#include <stdlib.h>

#include "peer_decoders.h"

#if defined(PEER_WUFFS)
static size_t decodeFile(const char* path) {
    FILE* file = fopen(path, "rb");
    if (!file) return 0;
    size_t capacity = 1 << 20, size = 0, got;
    uint8_t* data = malloc(capacity);
    while (data && (got = fread(data + size, 1, capacity - size, file)) > 0) {
        size += got;
        if (size == capacity) {
            uint8_t* larger = realloc(data, capacity *= 2);
            if (!larger) free(data);
            data = larger;
        }
    }
    fclose(file);
    size_t decoded = data ? wuffsDecode(data, size) : 0;
    free(data);
    return decoded;
}
#else
static size_t decodeFile(const char* path) { return giflibDecodeFile(path); }
#endif

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE.gif\n", argv[0]);
        return 2;
    }
    return decodeFile(argv[1]) > 0 ? 0 : 1;
}
