#include "fax_lines.h"

#include <algorithm>
#include <new>
#include <utility>

#include "pass_files.h"
#include "pixel_conversion.h"
#include "row_thread.h"

int FaxLineSink::beginPass(int passState) {
    state_.passState = passState;
    return ::beginPass(state_);
}

void FaxLineSink::encode(ConversionState& encoder, std::span<const uint8_t> pixels) const {
    if (pixels_ == RowPixels::rgb) encodeColourRow(encoder, pixels);
    else encodeRow(encoder, pixels);
}

void FaxLineSink::writePlanes(int passState) {
    writePassLine(state_);
    if (passState >= 2) copyPreviousLine(state_);
}

void FaxLineSink::row(std::span<const uint8_t> pixels, int, int passState) {
    encode(state_, pixels);
    writePlanes(passState);
}

namespace {
struct EncoderScratch : ParallelRowSink::Scratch {
    ConversionState encoder;
};
struct EncodedPlanes : ParallelRowSink::Prepared {
    std::array<ChannelPlanes, 4> planes;
};
}  // namespace

std::unique_ptr<ParallelRowSink::Scratch> FaxLineSink::newScratch() {
    auto scratch = std::make_unique<EncoderScratch>();
    ConversionState& encoder = scratch->encoder;
    encoder.sixtyFourGreys = state_.sixtyFourGreys;
    encoder.splitColours = state_.splitColours;
    encoder.width = state_.width;
    encoder.colourTables = state_.colourTables;
    // No memory: the row thread then sends the rows straight to the sink.
    if (setUpEncoderBuffers(encoder) != 0) throw std::bad_alloc();
    return scratch;
}

std::unique_ptr<ParallelRowSink::Prepared> FaxLineSink::newPrepared() {
    auto prepared = std::make_unique<EncodedPlanes>();
    if (!reservePlanes(state_, prepared->planes)) throw std::bad_alloc();
    return prepared;
}

void FaxLineSink::prepare(Scratch& scratch, std::span<const uint8_t> pixels, Prepared& row) {
    ConversionState& encoder = static_cast<EncoderScratch&>(scratch).encoder;
    encode(encoder, pixels);
    // A copy: the encoder's planes go on holding the codes of the row it
    // keeps, for the next row that equals it.
    auto& planes = static_cast<EncodedPlanes&>(row).planes;
    for (int channel : channelsInUse(state_)) {
        const ChannelPlanes& from = encoder.planes[channel];
        ChannelPlanes& to = planes[channel];
        for (int plane = 0; plane <= topPlane(state_); ++plane)
            std::copy_n(from.codes[plane].begin(), from.codeLength[plane], to.codes[plane].begin());
        to.codeLength = from.codeLength;
    }
}

void FaxLineSink::write(Prepared& row, int, int passState) {
    // Swapped in: every plane buffer has the same size.
    auto& planes = static_cast<EncodedPlanes&>(row).planes;
    for (int channel : channelsInUse(state_)) std::swap(state_.planes[channel], planes[channel]);
    // The planes no longer hold state's own encoded row.
    state_.planesHoldEncodedRow = false;
    writePlanes(passState);
}

size_t faxRowBytes(const ConversionState& state, RowPixels pixels) {
    return (pixels == RowPixels::rgb ? size_t{3} : size_t{1}) * state.width;
}

int faxRowThreads(const ConversionState& state) {
    // About 800 x 800 pixels: threads began to pay between 700 x 700 and
    // 900 x 900 when measured, and cost 5-15 % at 400 x 400.
    constexpr uint64_t kSmallestThreadedPicture = 640000;
    if (uint64_t{state.width} * state.height < kSmallestThreadedPicture) return 0;
    // With the levels looked up on the way into the planes' bits, one thread
    // keeps up with the decoder for the four planes of one channel at 16
    // greys; six planes, or the pass files of an interlaced picture, want
    // two, and three channels three. One more than that measured as fast
    // or slower, for 5-10 % more processor time.
    const int wanted = state.splitColours ? 3 : state.sixtyFourGreys || state.passState != 0 ? 2 : 1;
    return std::min(wanted, usableProcessors() - 1);
}

int writeColourPicture(ConversionState& state, const RgbPicture& picture) {
    FaxLineSink sink(state, RowPixels::rgb);
    if (int begun = sink.beginPass(0); begun != 0) return begun;
    for (uint32_t y = 0; y < picture.height; ++y) sink.row(picture.row(y), static_cast<int>(y), 0);
    return kConverted;
}
