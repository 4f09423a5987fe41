#include "fax_lines.h"

#include "pass_files.h"
#include "pixel_conversion.h"

int FaxLineSink::beginPass(int passState) {
    state_.passState = passState;
    return ::beginPass(state_);
}

void FaxLineSink::row(std::span<const uint8_t> pixels, int, int passState) {
    encodeRow(state_, pixels);
    writeRow(state_);
    if (passState >= 2) copyPreviousLine(state_);
}

int writeColourPicture(ConversionState& state, const RgbPicture& picture) {
    state.passState = 0;
    if (int begun = beginPass(state); begun != 0) return begun;
    for (uint32_t y = 0; y < picture.height; ++y) {
        encodeColourRow(state, picture.row(y));
        writeRow(state);
    }
    return kConverted;
}
