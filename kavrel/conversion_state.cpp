// Reservation of kavrel's buffers. A reservation that fails is reported by
// its result; what was reserved before stays reserved.
#include "conversion_state.h"

#include <new>

#include "plane_encoder.h"

namespace {
constexpr std::array<int, 1> kGreyChannel = {0};
constexpr std::array<int, 3> kColourChannels = {1, 2, 3};

template <typename T>
bool reserve(std::vector<T>& buffer, size_t size) {
    try {
        buffer.assign(size, T{});
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
}  // namespace

std::span<const int> channelsInUse(const ConversionState& state) {
    if (state.splitColours) return kColourChannels;
    return kGreyChannel;
}

int reserveDecoderTables(ConversionState& state) {
    if (!reserve(state.dictionary, kDictionarySize) || 
        !reserve(state.stringBuffer, kDictionarySize + kTailPixels))
        return -1;
    return 0;
}

namespace {
// Only the planes of the grey depth: each page of memory a conversion
// touches first costs about as much as encoding a row.
bool reservePlanes(ConversionState& state) {
    const size_t planeSize = maxEncodedPlaneSize(state.width);
    const size_t planeCount = static_cast<size_t>(topPlane(state)) + 1;
    for (int channel : channelsInUse(state)) {
        ChannelPlanes& channelPlanes = state.planes[channel];
        if (!reserve(channelPlanes.storage, planeCount * planeSize)) return false;
        channelPlanes.codes = {};
        for (size_t plane = 0; plane < planeCount; ++plane)
            channelPlanes.codes[plane] = std::span(channelPlanes.storage).subspan(plane * planeSize, planeSize);
    }
    return true;
}
}  // namespace

int setUpBuffers(ConversionState& state) {
    if (!reserve(state.dataBuffer, kDataBufferSize) || !reserve(state.rowBuffer, state.width + kTailPixels) ||
        !reserve(state.encodedRow, 3 * size_t{state.width}) ||
        !reservePlanes(state))
        return -1;
    return 0;
}
