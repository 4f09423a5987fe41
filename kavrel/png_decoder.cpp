// PNG through libspng: every colour type and bit depth becomes 8-bit red,
// green, blue and alpha (the tRNS chunk included), put onto white.
#include <spng.h>

#include <cstring>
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
    problem.text = std::string("damaged PNG file: ") +
                   (error == SPNG_IO_EOF ? "it ends before its end chunk" : spng_strerror(error));
    return false;
}

// After the last row: the rest of the file up to its end chunk, so that a
// last image data chunk whose checksum fails, and a file cut short after
// the image data, are told as damaged. The rows come before the last
// chunk's checksum is read.
bool readToTheEnd(spng_ctx* png, PictureProblem& problem) {
    if (int error = spng_decode_chunks(png)) return damaged(problem, error);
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

bool decodePng(std::span<const uint8_t> file, PictureRows& rows, PictureProblem& problem) {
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
    if (!rows.begin(header.width, header.height, problem)) return false;

    // 16-bit pictures are read at 16 bits and rounded here, not cut.
    const bool deep = header.bit_depth == 16;
    // An opaque picture stored row after row goes straight into its rows.
    spng_trns transparency{};
    const bool opaque = header.color_type != SPNG_COLOR_TYPE_GRAYSCALE_ALPHA &&
                        header.color_type != SPNG_COLOR_TYPE_TRUECOLOR_ALPHA &&
                        spng_get_trns(png, &transparency) == SPNG_ECHUNKAVAIL;
    if (opaque && !deep && header.interlace_method == 0) {
        if (int error = spng_decode_image(png, nullptr, 0, SPNG_FMT_RGB8, SPNG_DECODE_PROGRESSIVE))
            return damaged(problem, error);
        for (uint32_t y = 0; y < header.height; ++y) {
            std::span<uint8_t> row = rows.room();
            int error = spng_decode_row(png, row.data(), row.size());
            if (error != 0 && !(error == SPNG_EOI && y + 1 == header.height)) return damaged(problem, error);
            rows.put();
        }
        return readToTheEnd(png, problem);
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
    auto deliver = [&](std::span<const uint8_t> row) {
        if (deep) narrowRow(row, rgba);
        compositeOnWhite(deep ? std::span<const uint8_t>(rgba) : row, rows.room());
        rows.put();
    };
    if (interlaced) {
        if (int error = spng_decode_image(png, decoded.data(), decoded.size(), format, SPNG_DECODE_TRNS))
            return damaged(problem, error);
        for (uint32_t y = 0; y < header.height; ++y) deliver(std::span(decoded).subspan(rowBytes * y, rowBytes));
        return readToTheEnd(png, problem);
    }
    if (int error = spng_decode_image(png, nullptr, 0, format, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE))
        return damaged(problem, error);
    for (uint32_t y = 0; y < header.height; ++y) {
        int error = spng_decode_row(png, decoded.data(), decoded.size());
        // The last row ends the image data.
        if (error != 0 && !(error == SPNG_EOI && y + 1 == header.height)) return damaged(problem, error);
        deliver(decoded);
    }
    return readToTheEnd(png, problem);
}
