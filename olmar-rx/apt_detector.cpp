#include "apt_detector.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <tuple>

#include "track_tools.h"

namespace {

// Below this the two halves are not black and white but one level.
constexpr double kMinimumSwing = 150;
// A block's two levels are taken from this many of its entries: a tone's
// rate is at most 700 Hz, so each half-cycle gives several.
constexpr size_t kBlockLevelSamples = 512;

ToneBlock measureBlock(std::span<const float> frequency, std::span<const float> amplitude, size_t offset,
                       const FrequencyTrack& track, float present, const AptSearch& search) {
    ToneBlock block;
    size_t presentCount = 0;
    for (float a : amplitude) presentCount += a >= present;
    if (presentCount * 2 < amplitude.size()) {
        block.kind = BlockKind::faded;
        return block;
    }
    std::tie(block.low, block.high) = percentilesOf(frequency, 0.1, 0.9, kBlockLevelSamples);
    const float swing = block.high - block.low;
    if (swing < kMinimumSwing) return block;
    const std::vector<double> changes =
        levelChanges(frequency, (block.low + block.high) / 2, 0.2f * swing,
                     [&](double at) { return track.firstTime + (double(offset) + at) / track.rate; });
    measureChanges(changes, search, block);
    return block;
}

}  // namespace

std::vector<AptTone> findAptTones(const FrequencyTrack& track, const AptSearch& search) {
    const size_t blockSize = std::max<size_t>(8, size_t(kToneBlockSeconds * track.rate));
    if (track.frequency.size() < blockSize) return {};
    const float present = presenceLevel(track);
    const std::vector<float> smooth = movingAverage(track.frequency, size_t(track.rate / 2800) + 1);

    std::vector<ToneBlock> blocks;
    for (size_t offset = 0; offset + blockSize <= smooth.size(); offset += blockSize)
        blocks.push_back(measureBlock(std::span(smooth).subspan(offset, blockSize),
                                      std::span(track.amplitude).subspan(offset, blockSize), offset, track,
                                      present, search));
    return joinToneBlocks(blocks, AptForm::alternation, search);
}
