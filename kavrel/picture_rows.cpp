#include "picture_rows.h"

#include <algorithm>
#include <new>
#include <string>

bool PictureRows::begin(uint32_t width, uint32_t height, PictureProblem& problem) {
    if (!withinPixelLimit(width, height, problem)) return false;
    size_ = {width, height};
    rowsIn_ = 0;
    const PictureSize fax = faxPictureSize(size_, requestedWidth_);
    keep_ = keep_ && largeEnough(size_, fax);
    scaled_ = keep_ && !(fax == size_);
    if (keep_ && !reservePicture(fax_, fax.width, fax.height, problem)) return false;
    if (scaled_ && !scaler_.start(size_, fax_)) {
        problem.text = "not enough memory to scale the picture";
        return false;
    }
    if (!keep_ || scaled_) {
        try {
            row_.resize(size_t{3} * width);
        } catch (const std::bad_alloc&) {
            problem.text = "not enough memory for a row of " + std::to_string(width) + " pixels";
            return false;
        }
    }
    return true;
}

std::span<uint8_t> PictureRows::room() {
    if (keep_ && !scaled_) return fax_.row(std::min(rowsIn_, size_.height - 1));
    return row_;
}

void PictureRows::put() {
    if (scaled_) scaler_.addRow(row_);
    ++rowsIn_;
}

void PictureRows::put(std::span<const uint8_t> rgb) {
    if (scaled_) scaler_.addRow(rgb);
    else if (keep_) std::copy(rgb.begin(), rgb.end(), room().begin());
    ++rowsIn_;
}
