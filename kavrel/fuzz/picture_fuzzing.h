// The check every picture decoder's fuzz target makes: whatever the bytes,
// the decoder either refuses them with a reason or delivers a picture of
// the size it states, scaled on the way to its fax picture size.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "picture_rows.h"

template <typename Decode>
int fuzzPictureDecoder(Decode decode, const uint8_t* data, size_t size) {
    // The rows kept as they are.
    PictureRows rows(0, true, {3, [](std::span<const uint8_t> rgb, std::span<uint8_t> kept) {
                                   std::copy(rgb.begin(), rgb.end(), kept.begin());
                               }});
    PictureProblem problem;
    if (!decode(std::span<const uint8_t>(data, size), rows, problem)) {
        if (problem.text.empty()) std::abort();  // every refusal says why
        return 0;
    }
    const PictureSize fax = faxPictureSize(rows.size(), 0);
    const size_t expected = largeEnough(rows.size(), fax) ? size_t{3} * fax.width * fax.height : 0;
    if (rows.faxPicture().bytes.size() != expected) std::abort();
    return 0;
}
