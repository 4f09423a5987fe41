#include "picture_rows.h"

#include <new>
#include <string>

bool PictureRows::begin(uint32_t width, uint32_t height, PictureProblem& problem) {
    if (!withinPixelLimit(width, height, problem)) return false;
    size_ = {width, height};
    rowsKept_ = 0;
    const PictureSize fax = faxPictureSize(size_, requestedWidth_);
    keep_ = keep_ && largeEnough(size_, fax);
    scaled_ = keep_ && !(fax == size_);
    if (keep_ && !reservePicture(fax_, fax.width, fax.height, levels_.bytesPerPixel, problem)) return false;
    if (scaled_ && !scaler_.start(size_, fax, [this](std::span<const uint8_t> rgb) { keepRow(rgb); })) {
        problem.text = "not enough memory to scale the picture";
        return false;
    }
    try {
        row_.resize(size_t{3} * width);
    } catch (const std::bad_alloc&) {
        problem.text = "not enough memory for a row of " + std::to_string(width) + " pixels";
        return false;
    }
    return true;
}

void PictureRows::put(std::span<const uint8_t> rgb) {
    if (scaled_) scaler_.addRow(rgb);
    else if (keep_) keepRow(rgb);
}

void PictureRows::keepRow(std::span<const uint8_t> rgb) {
    if (rowsKept_ < fax_.height) levels_.toLevels(rgb, fax_.row(rowsKept_++));
}
