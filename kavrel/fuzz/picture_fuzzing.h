// The check every picture decoder's fuzz target makes: whatever the bytes,
// the decoder either refuses them with a reason or delivers a picture of
// the size it states, which the scaler then takes to its fax picture size.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <span>

#include "area_scaler.h"
#include "rgb_picture.h"

template <typename Decode>
int fuzzPictureDecoder(Decode decode, const uint8_t* data, size_t size) {
    RgbPicture picture;
    PictureProblem problem;
    if (!decode(std::span<const uint8_t>(data, size), picture, problem)) {
        if (problem.text.empty()) std::abort();  // every refusal says why
        return 0;
    }
    if (picture.rgb.size() != size_t{3} * picture.width * picture.height) std::abort();
    // Large pictures only cost time per input; the code paths are the same.
    if (uint64_t{picture.width} * picture.height > (uint64_t{1} << 22)) return 0;
    const PictureSize fax = faxPictureSize({picture.width, picture.height}, 0);
    RgbPicture scaled;
    if (scaleByArea(picture, fax, scaled, problem) && scaled.rgb.size() != size_t{3} * fax.width * fax.height)
        std::abort();
    return 0;
}
