// Where the decoder of a picture without colour map puts its rows, top to
// bottom: they become the picture kavrel converts, kept as they come when
// the fax picture has the picture's size, scaled by area as they come when
// it has not, so a large photo is never held at its own size. Rows are not
// kept at all for a listing or a picture too small to convert; they are
// still decoded, so a damaged file is told as such.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "area_scaler.h"
#include "rgb_picture.h"

class PictureRows {
public:
    // Fax pictures requestedWidth wide (0: as wide as the picture fits);
    // keep false: the rows are decoded and dropped.
    PictureRows(uint32_t requestedWidth, bool keep) : requestedWidth_(requestedWidth), keep_(keep) {}

    // The picture's size, before its first row: false (with the reason) for
    // a picture of more than kMostPicturePixels pixels, or when memory is
    // short.
    bool begin(uint32_t width, uint32_t height, PictureProblem& problem);
    // Room for the next row, 3 x width bytes, to be filled and handed in
    // with put; or put(rgb) for a row made elsewhere.
    std::span<uint8_t> room();
    void put();
    void put(std::span<const uint8_t> rgb);

    PictureSize size() const { return size_; }
    // Once every row is in: the picture at its fax picture's size (empty
    // when the rows were not kept).
    const RgbPicture& faxPicture() const { return fax_; }

private:
    uint32_t requestedWidth_;
    bool keep_;
    bool scaled_ = false;
    PictureSize size_;
    uint32_t rowsIn_ = 0;
    RgbPicture fax_;
    AreaScaler scaler_;
    // The row being decoded, where it does not go straight into fax_.
    std::vector<uint8_t, UnsetAllocator<uint8_t>> row_;
};
