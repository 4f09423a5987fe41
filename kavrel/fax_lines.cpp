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

int beginColourRows(ConversionState& state) {
    state.passState = 0;
    return beginPass(state);
}

void writeColourRow(ConversionState& state, std::span<const uint8_t> rgb) {
    encodeColourRow(state, rgb);
    writeRow(state);
}

int writeColourPicture(ConversionState& state, const RgbPicture& picture) {
    if (int begun = beginColourRows(state); begun != 0) return begun;
    for (uint32_t y = 0; y < picture.height; ++y) writeColourRow(state, picture.row(y));
    return kConverted;
}
