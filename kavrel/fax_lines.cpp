#include "fax_lines.h"

#include "pass_files.h"
#include "pixel_conversion.h"

int FaxLineSink::beginPass(int passState) {
    state_.passState = passState;
    return ::beginPass(state_);
}

void FaxLineSink::row(std::span<const uint8_t> pixels, int, int passState) {
    if (pixels_ == RowPixels::levels) encodeLevelRow(state_, pixels);
    else encodeRow(state_, pixels);
    writePassLine(state_);
    if (passState >= 2) copyPreviousLine(state_);
}

int writeLevelPicture(ConversionState& state, const LevelPicture& picture) {
    FaxLineSink sink(state, RowPixels::levels);
    if (int begun = sink.beginPass(0); begun != 0) return begun;
    for (uint32_t y = 0; y < picture.height; ++y) sink.row(picture.row(y), static_cast<int>(y), 0);
    return kConverted;
}
