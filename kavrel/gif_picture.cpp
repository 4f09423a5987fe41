#include "gif_picture.h"

#include "lzw_decoder.h"

namespace {
// Puts each row, in whatever pass it arrives, at its place in the picture.
class PictureSink : public RowSink {
public:
    PictureSink(const ConversionState& state, RgbPicture& picture) : state_(state), picture_(picture) {}
    int beginPass(int) override { return 0; }
    void row(std::span<const uint8_t> pixels, int y, int) override {
        std::span<uint8_t> out = picture_.row(static_cast<uint32_t>(y));
        for (size_t x = 0; x < pixels.size(); ++x) {
            const auto& colour = state_.palette[pixels[x]];
            out[3 * x] = colour[0];
            out[3 * x + 1] = colour[1];
            out[3 * x + 2] = colour[2];
        }
    }

private:
    const ConversionState& state_;
    RgbPicture& picture_;
};
}  // namespace

int decodeGifPicture(ConversionState& state, RgbPicture& picture) {
    PictureSink sink(state, picture);
    return decodeImage(state, sink);
}
