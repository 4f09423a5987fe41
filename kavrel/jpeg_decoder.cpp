// JPEG through TurboJPEG: baseline and progressive, grey and colour, decoded
// to red, green and blue. A file the library can only decode with a warning
// (cut short, corrupt data) is refused as damaged rather than converted with
// made-up rows.
#include <turbojpeg.h>

#include <memory>
#include <string>

#include "picture_decoders.h"

namespace {
struct DestroyHandle {
    void operator()(void* handle) const { tjDestroy(handle); }
};
}  // namespace

bool decodeJpeg(std::span<const uint8_t> file, RgbPicture& picture, PictureProblem& problem) {
    std::unique_ptr<void, DestroyHandle> handle(tjInitDecompress());
    if (!handle) {
        problem.text = "not enough memory to read the JPEG file";
        return false;
    }
    auto* data = const_cast<unsigned char*>(file.data());
    const auto size = static_cast<unsigned long>(file.size());
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colourspace) != 0) {
        problem.text = std::string("damaged JPEG file: ") + tjGetErrorStr2(handle.get());
        return false;
    }
    if (colourspace == TJCS_CMYK || colourspace == TJCS_YCCK) {
        problem.text = "cannot read CMYK JPEG files";
        return false;
    }
    if (width <= 0 || height <= 0) {
        problem.text = "damaged JPEG file: no picture size";
        return false;
    }
    if (!reservePicture(picture, static_cast<uint32_t>(width), static_cast<uint32_t>(height), problem)) return false;
    if (tjDecompress2(handle.get(), data, size, picture.rgb.data(), width, 0, height, TJPF_RGB,
                      TJFLAG_STOPONWARNING) != 0) {
        problem.text = std::string("damaged JPEG file: ") + tjGetErrorStr2(handle.get());
        return false;
    }
    return true;
}
