// Colour tables, line scale and row output.
//
// The grey formula and the modul arithmetic are evaluated in extended
// precision (long double, the x87 80-bit format on x86-64) with
// double-precision constants, in exactly the order written, and the line
// scale and its accumulators are single-precision values: that is what
// fixes which greys fall on which level and which rows are repeated.
#include "pixel_conversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "colour_levels.h"
#include "line_record.h"
#include "plane_encoder.h"

namespace {
// Double-precision constants, widened: not the long double literals.
constexpr long double kRedWeight = 0.3;
constexpr long double kGreenWeight = 0.59;
constexpr long double kBlueWeight = 0.11;
constexpr long double kDivisor64 = 4.05;
// The modul is the line length in picture elements times this factor.
constexpr long double kModulFactor = 0.32;

const std::array<uint8_t, 256>& tableOf(const ConversionState& state, int channel) {
    switch (channel) {
        case 1: return state.colourTables.red;
        case 3: return state.colourTables.blue;
        default: return state.colourTables.green;  // the grey channel and green
    }
}

// Writes the current planes once to every channel's output file.
int writeLineOnce(ConversionState& state) {
    const int top = topPlane(state);
    for (int channel : channelsInUse(state)) {
        const ChannelPlanes& planes = state.planes[state.planesOfChannel[channel]];
        for (int plane = top; plane >= 0; --plane) {
            std::span<const uint8_t> codes(planes.codes[plane].data(), planes.codeLength[plane]);
            if (!writeLineRecord(state.outputFiles[channel], codes)) {
                state.outputFailed = true;
                return -1;
            }
        }
    }
    return 0;
}
}  // namespace

uint8_t greyLevel(uint8_t red, uint8_t green, uint8_t blue, bool sixtyFourLevels) {
    const long double weighted = static_cast<long double>(red) * kRedWeight +
                                 static_cast<long double>(green) * kGreenWeight +
                                 static_cast<long double>(blue) * kBlueWeight;
    const long double level = sixtyFourLevels ? (weighted + 2.0L) / kDivisor64 : (weighted + 8.0L) / 17.0L;
    return static_cast<uint8_t>(std::trunc(level));
}

void fillColourEntry(ConversionState& state, int index, uint8_t red, uint8_t green, uint8_t blue) {
    ColourTables& tables = state.colourTables;
    if (index < 0 || index > 255) return;
    if (state.listColourMap) {
        tables.red[index] = red;
        tables.green[index] = green;
        tables.blue[index] = blue;
    } else if (state.splitColours) {
        const int shift = state.sixtyFourGreys ? 2 : 4;
        tables.red[index] = static_cast<uint8_t>(red >> shift);
        tables.green[index] = static_cast<uint8_t>(green >> shift);
        tables.blue[index] = static_cast<uint8_t>(blue >> shift);
    } else {
        tables.green[index] = greyLevel(red, green, blue, state.sixtyFourGreys);
    }
}

void computeLineScale(ConversionState& state) { computeLineScale(state, state.width, state.height); }

void computeLineScale(ConversionState& state, uint16_t faxWidth, uint16_t faxHeight) {
    const long double width = faxWidth;
    const long double height = faxHeight;
    if (state.requestedModul == 0) {
        state.plannedLineCount = faxHeight;
        state.lineScale = 1.0f;
    } else {
        state.lineScale = static_cast<float>(state.requestedModul / (width * kModulFactor));
        state.plannedLineCount = static_cast<int>(std::trunc(height * state.lineScale));
    }
    state.headerModul =
        static_cast<uint16_t>(std::trunc(state.plannedLineCount / height * (width * kModulFactor)));
    // The whole lines give the mode's IOC to within one line, which the
    // truncation above would state one below it: a chart made for a
    // standard mode says that mode's IOC, as its receivers and torva expect.
    if (state.modeModul != 0) state.headerModul = static_cast<uint16_t>(state.modeModul);
}

int nextRowRepeats(float lineScale, float& linesWritten, float& lineTarget) {
    int repeats = 0;
    while (!(linesWritten > lineTarget)) {
        ++repeats;
        linesWritten += 1.0f;
    }
    lineTarget += lineScale;
    return repeats;
}

int64_t countFinalLines(const ConversionState& state) {
    float linesWritten = state.linesWritten;
    float lineTarget = state.lineTarget;
    int64_t lines = 0;
    for (int row = 0; row < state.height; ++row) lines += nextRowRepeats(state.lineScale, linesWritten, lineTarget);
    return lines;
}

namespace {
// Pictures with flat areas repeat rows: when row equals the one the planes
// hold, they already hold its codes. Otherwise the row is kept as the one
// they are about to hold.
bool planesHold(ConversionState& state, std::span<const uint8_t> row) {
    if (state.planesHoldEncodedRow && std::equal(row.begin(), row.end(), state.encodedRow.begin())) return true;
    std::copy(row.begin(), row.end(), state.encodedRow.begin());
    state.planesHoldEncodedRow = true;
    return false;
}

// Encodes every plane of channel, all planes in one pass over the row:
// encode(planeCount, codes, lengths) runs the plane encoder.
template <typename Encode>
void encodeChannel(ConversionState& state, int channel, Encode encode) {
    ChannelPlanes& planes = state.planes[channel];
    const int planeCount = topPlane(state) + 1;
    std::array<std::span<uint8_t>, kPlaneSlots> codes;
    std::array<size_t, kPlaneSlots> lengths{};
    for (int plane = 0; plane < planeCount; ++plane) codes[plane] = planes.codes[plane];
    encode(planeCount, codes, lengths);
    for (int plane = 0; plane < planeCount; ++plane) planes.codeLength[plane] = static_cast<uint16_t>(lengths[plane]);
}

// From the levels of one channel.
void encodeLevels(ConversionState& state, int channel, std::span<const uint8_t> levels) {
    encodeChannel(state, channel, [&](int planeCount, auto& codes, auto& lengths) {
        encodePlanes(levels, planeCount, codes, lengths);
    });
}

// Every channel of a split picture takes its own planes, or, for a row
// whose three channels have the same levels, the red channel's.
void shareRedPlanes(ConversionState& state, bool share) {
    state.planesOfChannel = share ? std::array<int, 4>{0, 1, 1, 1} : std::array<int, 4>{0, 1, 2, 3};
}

}  // namespace

void encodeRow(ConversionState& state, std::span<const uint8_t> indices) {
    const size_t width = state.width;
    std::span<const uint8_t> row = indices.first(width);
    if (planesHold(state, row)) return;
    // A grey colour map gives every channel the same levels.
    const ColourTables& tables = state.colourTables;
    const bool grey = state.splitColours && tables.red == tables.green && tables.red == tables.blue;
    shareRedPlanes(state, grey);
    // The levels are looked up on the way into the planes' bits.
    for (int channel : channelsInUse(state)) {
        encodeChannel(state, channel, [&](int planeCount, auto& codes, auto& lengths) {
            encodeIndexedPlanes(row, tableOf(state, channel), planeCount, codes, lengths);
        });
        if (grey) break;
    }
}

RowLevels faxRowLevels(const ConversionState& state) {
    // The levels fillColourEntry gives a colour: the components shifted when
    // splitting, the grey formula otherwise.
    const bool sixtyFour = state.sixtyFourGreys;
    if (state.splitColours)
        return {3, [shift = sixtyFour ? 2 : 4](std::span<const uint8_t> rgb, std::span<uint8_t> levels) {
                    componentLevelsOfPixels(rgb.data(), levels.size() / 3, shift, levels.data());
                }};
    return {1, [sixtyFour](std::span<const uint8_t> rgb, std::span<uint8_t> levels) {
                greyLevelsOfPixels(rgb.data(), levels.size(), sixtyFour, levels.data());
            }};
}

void encodeLevelRow(ConversionState& state, std::span<const uint8_t> levelRow) {
    const size_t width = state.width;
    std::span<const uint8_t> row = levelRow.first((state.splitColours ? 3 : 1) * width);
    if (planesHold(state, row)) return;
    if (!state.splitColours) {
        encodeLevels(state, 0, row);
        return;
    }
    const uint8_t* levels = row.data();
    const bool grey =
        std::equal(levels, levels + width, levels + width) && std::equal(levels, levels + width, levels + 2 * width);
    shareRedPlanes(state, grey);
    for (int channel : channelsInUse(state)) {
        encodeLevels(state, channel, {levels + static_cast<size_t>(channel - 1) * width, width});
        if (grey) break;
    }
}

int rowRepeats(ConversionState& state) {
    if (state.passState >= 1 && state.passState <= 3) return 1;
    return nextRowRepeats(state.lineScale, state.linesWritten, state.lineTarget);
}

int writeRow(ConversionState& state) {
    const int repeats = rowRepeats(state);
    for (int k = 0; k < repeats; ++k)
        if (writeLineOnce(state) != 0) return -1;
    return 0;
}
