#include "tone_runs.h"

#include <algorithm>
#include <cmath>

namespace {

// Half periods of a steady tone vary little; picture content and noise do.
constexpr double kRegularity = 0.25;

}  // namespace

std::vector<double> levelChanges(std::span<const float> values, float middle, float hysteresis,
                                 const std::function<double(double)>& timeOf) {
    std::vector<double> changes;
    if (values.empty()) return changes;
    int side = values[0] > middle ? 1 : -1;
    for (size_t i = 1; i < values.size(); ++i) {
        const int now = values[i] > middle + hysteresis ? 1 : values[i] < middle - hysteresis ? -1 : 0;
        if (now == 0 || now == side) continue;
        side = now;
        // The crossing of the middle, walked back from where the band was left.
        size_t j = i;
        while (j > 0 && (values[j - 1] > middle) == (values[i] > middle)) --j;
        double at = double(j);
        if (j > 0) at = double(j - 1) + (middle - values[j - 1]) / (values[j] - values[j - 1]);
        changes.push_back(timeOf(at));
    }
    return changes;
}

void measureChanges(const std::vector<double>& changes, const AptSearch& search, ToneBlock& block) {
    if (changes.size() < 5) return;
    // The longest run of changes at the usual half period: a block in which
    // a tone begins or ends holds it only in part, and the tone's start and
    // end are where that run begins and ends.
    std::vector<double> intervals;
    for (size_t i = 1; i < changes.size(); ++i) intervals.push_back(changes[i] - changes[i - 1]);
    std::vector<double> sorted = intervals;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
    const double usual = sorted[sorted.size() / 2];
    size_t bestFirst = 0, bestLength = 0;
    for (size_t i = 0; i < intervals.size();) {
        size_t j = i;
        while (j < intervals.size() && std::abs(intervals[j] - usual) <= 2 * kRegularity * usual) ++j;
        if (j - i > bestLength) {
            bestFirst = i;
            bestLength = j - i;
        }
        i = j + 1;
    }
    if (bestLength < 4) return;
    const double first = changes[bestFirst], last = changes[bestFirst + bestLength];
    const double halfPeriod = (last - first) / double(bestLength);
    double spread = 0;
    for (size_t i = bestFirst; i < bestFirst + bestLength; ++i) spread += std::pow(intervals[i] - halfPeriod, 2);
    spread = std::sqrt(spread / double(bestLength));
    block.rate = 1 / (2 * halfPeriod);
    block.firstChange = first;
    block.lastChange = last;
    // The run must fill most of the block: a few regular changes of noise
    // or of picture content are no tone.
    const bool fills = last - first >= 0.5 * (changes.back() - changes.front());
    if (fills && spread <= kRegularity * halfPeriod && block.rate >= search.minimumRate &&
        block.rate <= search.maximumRate)
        block.kind = BlockKind::tonal;
}

std::vector<AptTone> joinToneBlocks(const std::vector<ToneBlock>& blocks, AptForm form, const AptSearch& search) {
    std::vector<AptTone> tones;
    const auto gapBlocks = size_t(search.longestGap / kToneBlockSeconds);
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
        while (j < blocks.size() && gap <= gapBlocks) {
            if (blocks[j].kind == BlockKind::tonal && std::abs(blocks[j].rate - rate) <= kToneRateTolerance * rate) {
                members.push_back(j);
                gap = 0;
                // The rate of the run so far, as the mean of its blocks.
                rate += (blocks[j].rate - rate) / double(members.size());
            } else {
                ++gap;
            }
            ++j;
        }
        const double tonalSeconds = double(members.size()) * kToneBlockSeconds;
        if (tonalSeconds + kToneBlockSeconds < search.sustained) {
            ++i;
            continue;
        }
        AptTone tone;
        tone.form = form;
        tone.start = blocks[members.front()].firstChange;
        tone.end = blocks[members.back()].lastChange;
        tone.rate = rate;
        if (form == AptForm::alternation) {
            std::vector<float> lows, highs;
            for (size_t m : members) {
                lows.push_back(blocks[m].low);
                highs.push_back(blocks[m].high);
            }
            std::sort(lows.begin(), lows.end());
            std::sort(highs.begin(), highs.end());
            const double low = lows[lows.size() / 2], high = highs[highs.size() / 2];
            tone.middle = (low + high) / 2;
            tone.swing = high - low;
        }
        tones.push_back(tone);
        i = members.back() + 1;
    }
    return tones;
}
