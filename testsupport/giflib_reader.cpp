/*
 * Gives the tests three views of a GIF file. slurpGif accepts a picture whole or not at all,
 * readGifRows keeps whatever decoded before a failure, and subBlockLengths walks the raw bytes
 * without giflib. In the first two a unique_ptr closes the giflib handle on every return path.
 */
#include "giflib_reader.h"

#include <gif_lib.h>

#include <memory>

namespace {

struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

}  // namespace

std::optional<GifPicture> slurpGif(const std::string& path, std::string* error) {
    int status = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(path.c_str(), &status));
    if (!gif) {
        if (error) *error = GifErrorString(status);
        return std::nullopt;
    }
    if (DGifSlurp(gif.get()) != GIF_OK || gif->ImageCount != 1 || gif->SColorMap == nullptr) {
        if (error) *error = GifErrorString(gif->Error);
        return std::nullopt;
    }
    GifPicture picture;
    picture.width = gif->SWidth;
    picture.height = gif->SHeight;
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
        const GifColorType& c = gif->SColorMap->Colors[i];
        picture.colours.push_back({c.Red, c.Green, c.Blue});
    }
    const SavedImage& image = gif->SavedImages[0];
    const int w = image.ImageDesc.Width;
    for (int y = 0; y < image.ImageDesc.Height; ++y) {
        // The raster belongs to the giflib handle and goes with it, so the rows are copied out.
        picture.rows.emplace_back(image.RasterBits + static_cast<size_t>(y) * w,
                                  image.RasterBits + static_cast<size_t>(y + 1) * w);
    }
    return picture;
}

// declaredHeight must not be null. It is set once an image descriptor has been read and left alone
// on earlier returns.
std::vector<std::vector<uint8_t>> readGifRows(const std::string& path, int* declaredHeight) {
    std::vector<std::vector<uint8_t>> rows;
    int status = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(path.c_str(), &status));
    if (!gif) return rows;
    GifRecordType type;
    do {
        if (DGifGetRecordType(gif.get(), &type) != GIF_OK) return rows;
    } while (type != IMAGE_DESC_RECORD_TYPE && type != TERMINATE_RECORD_TYPE);
    if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif.get()) != GIF_OK) return rows;
    *declaredHeight = gif->Image.Height;
    std::vector<GifPixelType> line(static_cast<size_t>(gif->Image.Width));
    for (int y = 0; y < gif->Image.Height; ++y) {
        // Lines come in file order, so an interlaced picture's rows are not sorted back.
        if (DGifGetLine(gif.get(), line.data(), gif->Image.Width) != GIF_OK) break;
        rows.emplace_back(line.begin(), line.end());
    }
    return rows;
}

std::vector<size_t> subBlockLengths(const std::vector<uint8_t>& file) {
    std::vector<size_t> lengths;
    if (file.size() < 13) return lengths;
    // Skips signature and screen descriptor (13), the global map, the image descriptor (10) and
    // the code size byte. 16 colours give 13 + 48 + 11 = 72. This holds only with a global map, no
    // local one and no extension before the image.
    size_t at = 13 + 3 * (size_t{2} << (file[10] & 7)) + 10 + 1;
    while (at < file.size() && file[at] != 0) {
        lengths.push_back(file[at]);
        at += 1 + file[at];
    }
    return lengths;
}
