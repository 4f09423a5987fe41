// APT tones sent as plain audio tones at the rate's frequency (300, 675 or
// 450 Hz), below the carrier band, in place of the carrier. A block counts
// as tonal when most of its power lies below the carrier band and its zero
// crossings come at a steady rate: a narrow tone. Band noise, whose power
// spreads over the whole band, and the carrier, which lies above, are not.
// The tone is measured as it arrives, so a stream of any length goes
// through in pieces; at the working rate of about 11 kHz (audio_decimator.h),
// as wide as the carrier band needs, whatever the input rate.
#pragma once

#include <span>
#include <vector>

#include "audio_decimator.h"
#include "tone_runs.h"

class AudioToneDetector {
public:
    AudioToneDetector(unsigned rate, const AptSearch& search = {});

    void push(std::span<const float> audio);
    // The tones so far; a tone still sounding at the end of what was pushed
    // is among them once it is sustained.
    std::vector<AptTone> tones() const;
    // Forgets the blocks that ended before the seconds given: a stream of
    // any length is looked at in little memory, the tones before are done with.
    void forgetBefore(double seconds);

private:
    void endBlock();

    AudioDecimator front_;
    double rate_;  // the working rate
    AptSearch search_;
    size_t blockSize_;
    // Two second-order low-pass sections (Butterworth, 1.2 kHz) in a row.
    struct Section {
        double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        double run(double x);
    };
    Section first_, second_;
    std::vector<float> low_;  // the block's low-passed samples
    double power_ = 0, lowPower_ = 0;
    size_t blockStart_ = 0;   // working samples before the block under way
    std::vector<ToneBlock> blocks_;
    size_t forgotten_ = 0;    // blocks dropped from the front of blocks_
};

// All audio tones of a recording at once.
std::vector<AptTone> findAudioTones(std::span<const float> audio, unsigned rate, const AptSearch& search = {});
