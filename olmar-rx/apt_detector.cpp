/*
 * Finds stretches of a frequency track in which the frequency switches between two levels at a
 * steady rate, as a square tone makes it do. findAptTones smooths the track, cuts it into
 * quarter-second blocks and has measureBlock judge each one alone. It then joins tonal blocks of
 * nearly one rate into runs, bridging short gaps, and reports a run whose tonal blocks add up to
 * enough time. Block times already count from the track's firstTime, so a run takes its start and
 * end straight from its outer blocks.
 */
#include "apt_detector.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "track_tools.h"

namespace {

// A tonal block needs five changes, which is two full periods, so this length rules out tones
// slower than about 8 periods a second.
constexpr double kBlockSeconds = 0.25;
constexpr double kRateTolerance = 0.06;
// Half periods of a square tone vary little; picture content and noise do.
constexpr double kRegularity = 0.25;
// Below this the two halves are not black and white but one level.
constexpr double kMinimumSwing = 150;

enum class BlockKind { faded, tonal, other };

// Only a tonal block has all its values fit for use: a faded one keeps zeros, and one of kind
// other may be partly filled.
struct Block {
    BlockKind kind = BlockKind::other;
    double rate = 0;
    double firstChange = 0, lastChange = 0;
    float low = 0, high = 0;
};

// The offset is the index of the block's first sample in the whole track and serves to turn
// positions into times. The spans must not be empty, since frequency[0] is read.
Block measureBlock(std::span<const float> frequency, std::span<const float> amplitude, size_t offset,
                   const FrequencyTrack& track, float present, const AptSearch& search) {
    Block block;
    size_t presentCount = 0;
    for (float a : amplitude) presentCount += a >= present;
    if (presentCount * 2 < amplitude.size()) {
        block.kind = BlockKind::faded;
        return block;
    }
    // Taking the levels at 10 and 90 percent keeps a few stray samples from setting them, as the
    // smallest and largest value would.
    block.low = percentileOf(frequency, 0.1);
    block.high = percentileOf(frequency, 0.9);
    const float swing = block.high - block.low;
    if (swing < kMinimumSwing) return block;
    // Samples near the middle count for neither side, so jitter there makes no changes. With
    // levels 1500 and 2300 the middle is 1900 and the band reaches from 1740 to 2060.
    const float middle = (block.low + block.high) / 2, hysteresis = 0.2f * swing;
    std::vector<double> changes;
    int side = frequency[0] > middle ? 1 : -1;
    for (size_t i = 1; i < frequency.size(); ++i) {
        const int now = frequency[i] > middle + hysteresis ? 1 : frequency[i] < middle - hysteresis ? -1 : 0;
        if (now == 0 || now == side) continue;
        side = now;
        // The crossing of the middle, walked back from where the band was left.
        size_t j = i;
        while (j > 0 && (frequency[j - 1] > middle) == (frequency[i] > middle)) --j;
        double at = double(j);
        // Interpolates between the samples on either side of the middle: 1800 at index 9 and 2000
        // at index 10 cross 1900 at 9.5. The two lie on different sides, so the divisor is not
        // zero.
        if (j > 0) at = double(j - 1) + (middle - frequency[j - 1]) / (frequency[j] - frequency[j - 1]);
        changes.push_back(track.firstTime + (double(offset) + at) / track.rate);
    }
    if (changes.size() < 5) return block;
    const double span = changes.back() - changes.front();
    // n changes enclose n - 1 half periods: five changes over 0.02 s give 0.005 s each, a rate of
    // 100.
    const double halfPeriod = span / double(changes.size() - 1);
    double spread = 0;
    for (size_t i = 1; i < changes.size(); ++i) {
        const double d = changes[i] - changes[i - 1] - halfPeriod;
        spread += d * d;
    }
    spread = std::sqrt(spread / double(changes.size() - 1));
    block.rate = 1 / (2 * halfPeriod);
    block.firstChange = changes.front();
    block.lastChange = changes.back();
    if (spread <= kRegularity * halfPeriod && block.rate >= search.minimumRate && block.rate <= search.maximumRate)
        block.kind = BlockKind::tonal;
    return block;
}

}  // namespace

std::vector<AptTone> findAptTones(const FrequencyTrack& track, const AptSearch& search) {
    std::vector<AptTone> tones;
    const size_t blockSize = std::max<size_t>(8, size_t(kBlockSeconds * track.rate));
    if (track.frequency.size() < blockSize) return tones;
    const float present = presenceLevel(track);
    const std::vector<float> smooth = movingAverage(track.frequency, size_t(track.rate / 2800) + 1);

    std::vector<Block> blocks;
    // A remainder shorter than a block at the end of the track is not looked at.
    for (size_t offset = 0; offset + blockSize <= smooth.size(); offset += blockSize)
        blocks.push_back(measureBlock(std::span(smooth).subspan(offset, blockSize),
                                      std::span(track.amplitude).subspan(offset, blockSize), offset, track,
                                      present, search));

    const auto gapBlocks = size_t(search.longestGap / kBlockSeconds);
    size_t i = 0;
    while (i < blocks.size()) {
        if (blocks[i].kind != BlockKind::tonal) {
            ++i;
            continue;
        }
        // A run of tonal blocks of one rate, with gaps of at most gapBlocks.
        std::vector<size_t> members{i};
        double rate = blocks[i].rate;
        size_t j = i + 1, gap = 0;
        // Faded blocks and tonal ones of another rate count as gap alike. With gapBlocks = 4 the
        // run ends at the fifth miss in a row.
        while (j < blocks.size() && gap <= gapBlocks) {
            if (blocks[j].kind == BlockKind::tonal && std::abs(blocks[j].rate - rate) <= kRateTolerance * rate) {
                members.push_back(j);
                gap = 0;
                // The rate of the run so far, as the mean of its blocks.
                rate += (blocks[j].rate - rate) / double(members.size());
            } else {
                ++gap;
            }
            ++j;
        }
        const double tonalSeconds = double(members.size()) * kBlockSeconds;
        // Gaps add nothing to the time. One block is allowed for, as a tone seldom starts and ends
        // on block borders: for 2 s, seven blocks are enough.
        if (tonalSeconds + kBlockSeconds >= search.sustained) {
            AptTone tone;
            tone.start = blocks[members.front()].firstChange;
            tone.end = blocks[members.back()].lastChange;
            std::vector<float> lows, highs;
            for (size_t m : members) {
                lows.push_back(blocks[m].low);
                highs.push_back(blocks[m].high);
            }
            std::sort(lows.begin(), lows.end());
            std::sort(highs.begin(), highs.end());
            // Medians keep single odd blocks in the run from shifting the levels; for an even
            // count this takes the upper of the middle two.
            const double low = lows[lows.size() / 2], high = highs[highs.size() / 2];
            tone.middle = (low + high) / 2;
            tone.swing = high - low;
            tone.rate = rate;
            tones.push_back(tone);
            // Going on behind the last member keeps two tones from sharing a block.
            i = members.back() + 1;
        } else {
            // A run that is too short gives up only its first block, since that block's rate may
            // have kept the following ones from joining.
            i = i + 1;
        }
    }
    return tones;
}
