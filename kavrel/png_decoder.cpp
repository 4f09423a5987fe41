// PNG through libspng: every colour type and bit depth becomes 8-bit red,
// green, blue and alpha (the tRNS chunk included), put onto white.
#include <spng.h>

#include <memory>
#include <string>
#include <vector>

#include "picture_decoders.h"

namespace {
struct FreeContext {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

// Chunks larger than this, and more ancillary data in all, are not read: no
// PNG of a picture kavrel can hold needs them.
constexpr size_t kLargestChunk = size_t{64} << 20;

bool damaged(PictureProblem& problem, int error) {
    problem.text = std::string("damaged PNG file: ") + spng_strerror(error);
    return false;
}
}  // namespace

bool decodePng(std::span<const uint8_t> file, RgbPicture& picture, PictureProblem& problem) {
    std::unique_ptr<spng_ctx, FreeContext> context(spng_ctx_new(0));
    if (!context) {
        problem.text = "not enough memory to read the PNG file";
        return false;
    }
    spng_ctx* png = context.get();
    spng_set_chunk_limits(png, kLargestChunk, kLargestChunk);
    if (int error = spng_set_png_buffer(png, file.data(), file.size())) return damaged(problem, error);
    spng_ihdr header{};
    if (int error = spng_get_ihdr(png, &header)) return damaged(problem, error);
    if (!reservePicture(picture, header.width, header.height, problem)) return false;

    std::vector<uint8_t> rgba;
    try {
        // A picture stored row after row is read a row at a time; an
        // interlaced one arrives pass by pass and is read whole.
        rgba.resize(size_t{4} * header.width * (header.interlace_method == 0 ? 1 : header.height));
    } catch (const std::bad_alloc&) {
        problem.text = "not enough memory to read the PNG file";
        return false;
    }
    if (header.interlace_method != 0) {
        if (int error = spng_decode_image(png, rgba.data(), rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))
            return damaged(problem, error);
        compositeOnWhite(rgba, picture.rgb);
        return true;
    }
    if (int error = spng_decode_image(png, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE))
        return damaged(problem, error);
    for (uint32_t y = 0; y < header.height; ++y) {
        int error = spng_decode_row(png, rgba.data(), rgba.size());
        // The last row ends the image data.
        if (error != 0 && !(error == SPNG_EOI && y + 1 == header.height)) return damaged(problem, error);
        compositeOnWhite(rgba, picture.row(y));
    }
    return true;
}
