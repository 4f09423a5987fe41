// PNG through libspng: every colour type and bit depth becomes 8-bit red,
// green, blue and alpha (the tRNS chunk included), put onto white.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "picture_decoders.h"
#include "spng_library.h"

namespace {
struct FreeContext {
    const SpngLibrary* spng;
    void operator()(spng_ctx* context) const { spng->ctx_free(context); }
};

// Chunks larger than this, and more ancillary data in all, are not read: no
// PNG of a picture kavrel can hold needs them.
constexpr size_t kLargestChunk = size_t{64} << 20;

bool damaged(const SpngLibrary& spng, PictureProblem& problem, int error) {
    problem.text = std::string("damaged PNG file: ") +
                   (error == SPNG_IO_EOF ? "it ends before its end chunk" : spng.strerror(error));
    return false;
}

// After the last row: the rest of the file up to its end chunk, so that a
// last image data chunk whose checksum fails, and a file cut short after
// the image data, are told as damaged. The rows come before the last
// chunk's checksum is read.
bool readToTheEnd(const SpngLibrary& spng, spng_ctx* png, PictureProblem& problem) {
    if (int error = spng.decode_chunks(png)) return damaged(spng, problem, error);
    return true;
}


// A row of 16-bit components (host order) as 8-bit ones, each rounded to
// the nearest of the 256 levels: (v + 128) / 257, as other tools round.
void narrowRow(std::span<const uint8_t> wide, std::span<uint8_t> narrow) {
    for (size_t k = 0; k < narrow.size(); ++k) {
        uint16_t value;
        std::memcpy(&value, &wide[2 * k], sizeof value);
        narrow[k] = static_cast<uint8_t>((value + 128u) / 257u);
    }
}
}  // namespace

bool decodePng(std::span<const uint8_t> file, RgbPicture& picture, PictureProblem& problem) {
    const SpngLibrary* spng = loadSpng(problem.text);
    if (!spng) return false;
    std::unique_ptr<spng_ctx, FreeContext> context(spng->ctx_new(0), FreeContext{spng});
    if (!context) {
        problem.text = "not enough memory to read the PNG file";
        return false;
    }
    spng_ctx* png = context.get();
    spng->set_chunk_limits(png, kLargestChunk, kLargestChunk);
    if (int error = spng->set_png_buffer(png, file.data(), file.size())) return damaged(*spng, problem, error);
    spng_ihdr header{};
    if (int error = spng->get_ihdr(png, &header)) return damaged(*spng, problem, error);
    if (!reservePicture(picture, header.width, header.height, problem)) return false;

    // 16-bit pictures are read at 16 bits and rounded here, not cut.
    const bool deep = header.bit_depth == 16;
    // An opaque picture stored row after row goes straight into the picture.
    spng_trns transparency{};
    const bool opaque = header.color_type != SPNG_COLOR_TYPE_GRAYSCALE_ALPHA &&
                        header.color_type != SPNG_COLOR_TYPE_TRUECOLOR_ALPHA &&
                        spng->get_trns(png, &transparency) == SPNG_ECHUNKAVAIL;
    if (opaque && !deep && header.interlace_method == 0) {
        if (int error = spng->decode_image(png, nullptr, 0, SPNG_FMT_RGB8, SPNG_DECODE_PROGRESSIVE))
            return damaged(*spng, problem, error);
        for (uint32_t y = 0; y < header.height; ++y) {
            std::span<uint8_t> row = picture.row(y);
            int error = spng->decode_row(png, row.data(), row.size());
            if (error != 0 && !(error == SPNG_EOI && y + 1 == header.height)) return damaged(*spng, problem, error);
        }
        return readToTheEnd(*spng, png, problem);
    }
    const int format = deep ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8;
    const size_t rowBytes = size_t{deep ? 8u : 4u} * header.width;
    // A picture stored row after row is read a row at a time; an interlaced
    // one arrives pass by pass and is read whole.
    const bool interlaced = header.interlace_method != 0;
    std::vector<uint8_t> decoded, rgba;
    try {
        decoded.resize(rowBytes * (interlaced ? header.height : 1));
        rgba.resize(size_t{4} * header.width);
    } catch (const std::bad_alloc&) {
        problem.text = "not enough memory to read the PNG file";
        return false;
    }
    auto deliver = [&](std::span<const uint8_t> row, uint32_t y) {
        if (deep) narrowRow(row, rgba);
        compositeOnWhite(deep ? std::span<const uint8_t>(rgba) : row, picture.row(y));
    };
    if (interlaced) {
        if (int error = spng->decode_image(png, decoded.data(), decoded.size(), format, SPNG_DECODE_TRNS))
            return damaged(*spng, problem, error);
        for (uint32_t y = 0; y < header.height; ++y) deliver(std::span(decoded).subspan(rowBytes * y, rowBytes), y);
        return readToTheEnd(*spng, png, problem);
    }
    if (int error = spng->decode_image(png, nullptr, 0, format, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE))
        return damaged(*spng, problem, error);
    for (uint32_t y = 0; y < header.height; ++y) {
        int error = spng->decode_row(png, decoded.data(), decoded.size());
        // The last row ends the image data.
        if (error != 0 && !(error == SPNG_EOI && y + 1 == header.height)) return damaged(*spng, problem, error);
        deliver(decoded, y);
    }
    return readToTheEnd(*spng, png, problem);
}
