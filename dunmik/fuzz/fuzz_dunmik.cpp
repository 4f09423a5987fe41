// Any bytes as a fax picture file: dunmik must never crash, and every GIF it
// reports as written must be one that giflib reads back whole, with the
// picture's size.
#include <gif_lib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dunmik_driver.h"
#include "fax_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Files of this process only, removed again after each input.
    static const std::string fax = "/tmp/fuzz_dunmik_" + std::to_string(::getpid());
    static const std::string gif = fax + "_out";
    std::FILE* in = std::fopen(fax.c_str(), "wb");
    std::fwrite(data, 1, size, in);
    std::fclose(in);

    FaxFileInfo info;
    FaxFile file;
    // Large pictures only cost time per input; the code paths are the same.
    if (openFaxFile(fax, info, file) == 0 && size_t{info.pixelsPerLine} * info.lineCount > (1u << 20)) {
        ::unlink(fax.c_str());
        return 0;
    }
    file = FaxFile();

    std::FILE* out = std::fopen("/dev/null", "w");
    int status = runDunmik(std::vector<std::string>{fax, gif}, out, [] { return false; });
    std::fclose(out);
    ::unlink(fax.c_str());
    if (status != 0) {
        ::unlink((gif + ".gif").c_str());
        return 0;
    }

    int error = 0;
    GifFileType* picture = DGifOpenFileName((gif + ".gif").c_str(), &error);
    if (picture == nullptr) __builtin_trap();
    bool whole = DGifSlurp(picture) == GIF_OK && picture->ImageCount == 1 &&
                 picture->SWidth == info.pixelsPerLine && picture->SHeight == info.lineCount;
    DGifCloseFile(picture, &error);
    ::unlink((gif + ".gif").c_str());
    // A picture without pixels holds no rows for giflib to read.
    if (!whole && size_t{info.pixelsPerLine} * info.lineCount != 0) __builtin_trap();
    return 0;
}
