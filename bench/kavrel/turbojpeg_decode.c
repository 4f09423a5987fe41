// TurboJPEG's decoding of a JPEG file into red, green and blue bytes, as a
// whole process, to be timed beside kavrel converting the same file:
//   turbojpeg_decode FILE.jpg
// Exit status 0 when the picture was decoded.
#include <stdio.h>
#include <stdlib.h>
#include <turbojpeg.h>

static unsigned char* readFile(const char* path, unsigned long* size) {
    FILE* file = fopen(path, "rb");
    if (!file) return NULL;
    unsigned char* data = NULL;
    if (fseek(file, 0, SEEK_END) == 0) {
        long length = ftell(file);
        if (length > 0 && fseek(file, 0, SEEK_SET) == 0 && (data = malloc((size_t)length)) != NULL &&
            fread(data, 1, (size_t)length, file) != (size_t)length) {
            free(data);
            data = NULL;
        }
        *size = (unsigned long)length;
    }
    fclose(file);
    return data;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE.jpg\n", argv[0]);
        return 2;
    }
    unsigned long size = 0;
    unsigned char* data = readFile(argv[1], &size);
    tjhandle handle = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    int status = 1;
    if (data && handle && tjDecompressHeader3(handle, data, size, &width, &height, &subsampling, &colourspace) == 0) {
        unsigned char* rgb = malloc((size_t)3 * width * height);
        if (rgb && tjDecompress2(handle, data, size, rgb, width, 0, height, TJPF_RGB, 0) == 0) status = 0;
        free(rgb);
    }
    if (handle) tjDestroy(handle);
    free(data);
    return status;
}
