// Where the decoder of a picture without colour map puts its rows, top to
// bottom: they become the levels of the fax picture kavrel converts, made
// as the rows come when the fax picture has the picture's size, and from
// the rows scaled by area as they come when it has not, so a large photo
// is never held at its own size. Rows are not kept at all for a listing or
// a picture too small to convert; they are still decoded, so a damaged
// file is told as such.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "area_scaler.h"
#include "picture_memory.h"

// What is kept of each row of the fax picture's size: bytesPerPixel bytes
// per pixel, which toLevels makes of its red, green and blue bytes.
struct RowLevels {
    size_t bytesPerPixel = 3;
    std::function<void(std::span<const uint8_t> rgb, std::span<uint8_t> levels)> toLevels;
};

class PictureRows {
public:
    // Fax pictures requestedWidth wide (0: as wide as the picture fits);
    // keep false: the rows are decoded and dropped.
    PictureRows(uint32_t requestedWidth, bool keep, RowLevels levels)
        : requestedWidth_(requestedWidth), keep_(keep), levels_(std::move(levels)) {}

    // The picture's size, before its first row: false (with the reason) for
    // a picture of more than kMostPicturePixels pixels, or when memory is
    // short.
    bool begin(uint32_t width, uint32_t height, PictureProblem& problem);
    // Room for the next row, 3 x width bytes, to be filled and handed in
    // with put; or put(rgb) for a row made elsewhere.
    std::span<uint8_t> room() { return row_; }
    void put() { put(row_); }
    void put(std::span<const uint8_t> rgb);

    PictureSize size() const { return size_; }
    // Once every row is in: the levels of the fax picture (empty when the
    // rows were not kept).
    const LevelPicture& faxPicture() const { return fax_; }

private:
    // The next row of the fax picture's size.
    void keepRow(std::span<const uint8_t> rgb);

    uint32_t requestedWidth_;
    bool keep_;
    RowLevels levels_;
    bool scaled_ = false;
    PictureSize size_;
    uint32_t rowsKept_ = 0;
    LevelPicture fax_;
    AreaScaler scaler_;
    // The row being decoded.
    std::vector<uint8_t, UnsetAllocator<uint8_t>> row_;
};
