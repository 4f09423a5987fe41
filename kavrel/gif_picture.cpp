#include "gif_picture.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <string>

#include "lzw_decoder.h"

namespace {
// Puts each row, in whatever pass it arrives, at its place in the picture.
class IndexSink : public RowSink {
public:
    explicit IndexSink(GifIndices& picture) : picture_(picture) {}
    int beginPass(int) override { return 0; }
    void row(std::span<const uint8_t> pixels, int y, int) override {
        const auto at = static_cast<size_t>(y);
        std::copy(pixels.begin(), pixels.end(), picture_.indices.begin() + static_cast<ptrdiff_t>(at * picture_.width));
        picture_.reached[at] = true;
    }

private:
    GifIndices& picture_;
};
}  // namespace

bool reserveGifIndices(GifIndices& picture, uint32_t width, uint32_t height, PictureProblem& problem) {
    if (!withinPixelLimit(width, height, problem)) return false;
    try {
        picture.indices.resize(size_t{width} * height);
        picture.reached.assign(height, false);
    } catch (const std::bad_alloc&) {
        problem.text = "not enough memory for " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        return false;
    }
    picture.width = width;
    picture.height = height;
    return true;
}

int decodeGifPicture(ConversionState& state, GifIndices& picture) {
    IndexSink sink(picture);
    return decodeImage(state, sink);
}

void putGifRows(const ConversionState& state, const GifIndices& picture, PictureRows& rows) {
    for (uint32_t y = 0; y < picture.height; ++y) {
        const std::span<uint8_t> out = rows.room();
        if (!picture.reached[y]) {
            std::fill(out.begin(), out.end(), uint8_t{255});
        } else {
            const uint8_t* indices = &picture.indices[size_t{y} * picture.width];
            for (size_t x = 0; x < picture.width; ++x) {
                const auto& colour = state.palette[indices[x]];
                std::copy(colour.begin(), colour.end(), out.begin() + static_cast<ptrdiff_t>(3 * x));
            }
        }
        rows.put();
    }
}
