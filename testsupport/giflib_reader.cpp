#include "giflib_reader.h"

#include <gif_lib.h>

#include <memory>

namespace {

struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// The file opened and read whole by giflib, or null (and the reason in
// error).
GifHandle slurped(const std::string& path, std::string* error) {
    int status = 0;
    GifHandle gif(DGifOpenFileName(path.c_str(), &status));
    if (!gif) {
        if (error) *error = GifErrorString(status);
        return nullptr;
    }
    if (DGifSlurp(gif.get()) != GIF_OK) {
        if (error) *error = GifErrorString(gif->Error);
        return nullptr;
    }
    return gif;
}

std::vector<std::array<uint8_t, 3>> coloursOf(const ColorMapObject* map) {
    std::vector<std::array<uint8_t, 3>> colours;
    for (int i = 0; map && i < map->ColorCount; ++i)
        colours.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    return colours;
}

}  // namespace

std::optional<GifPicture> slurpGif(const std::string& path, std::string* error) {
    const GifHandle gif = slurped(path, error);
    if (!gif) return std::nullopt;
    if (gif->ImageCount != 1 || gif->SColorMap == nullptr) {
        if (error) *error = GifErrorString(gif->Error);
        return std::nullopt;
    }
    GifPicture picture;
    picture.width = gif->SWidth;
    picture.height = gif->SHeight;
    picture.colours = coloursOf(gif->SColorMap);
    const SavedImage& image = gif->SavedImages[0];
    const int w = image.ImageDesc.Width;
    for (int y = 0; y < image.ImageDesc.Height; ++y) {
        picture.rows.emplace_back(image.RasterBits + static_cast<size_t>(y) * w,
                                  image.RasterBits + static_cast<size_t>(y + 1) * w);
    }
    return picture;
}

std::optional<GifImage> slurpFirstImage(const std::string& path, std::string* error) {
    const GifHandle gif = slurped(path, error);
    if (!gif) return std::nullopt;
    if (gif->ImageCount < 1) {
        if (error) *error = "no image";
        return std::nullopt;
    }
    const SavedImage& saved = gif->SavedImages[0];
    GifImage image;
    image.width = saved.ImageDesc.Width;
    image.height = saved.ImageDesc.Height;
    image.colours = coloursOf(saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : gif->SColorMap);
    GraphicsControlBlock control{};
    if (DGifSavedExtensionToGCB(gif.get(), 0, &control) == GIF_OK) image.transparentColour = control.TransparentColor;
    image.pixels.assign(saved.RasterBits, saved.RasterBits + static_cast<size_t>(image.width) * image.height);
    return image;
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
