#include "audio_tone_detector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The tones lie at 300 to 700 Hz (and a receiver mistuned by 100 Hz moves
// them as much); the carrier band begins at 1500 Hz. The two sections
// together pass a quarter of the power at the corner, three quarters at
// 800 Hz and a tenth at 1400 Hz.
constexpr double kLowPassCorner = 1200;
// The share of the block's power below the corner that makes it narrow:
// white noise puts a fifth of its power there, the carrier almost none.
constexpr double kNarrowShare = 0.6;
// The block's power is that of the audio up to here: the carrier band,
// with room for a receiver mistuned by 100 Hz.
constexpr double kPowerBandTop = 4000;
// Below this a block is silence.
constexpr double kSilence = 1e-8;

}  // namespace

double AudioToneDetector::Section::run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

AudioToneDetector::AudioToneDetector(unsigned rate, const AptSearch& search)
    : front_(rate, kPowerBandTop),
      rate_(front_.outputRate()),
      search_(search),
      blockSize_(std::max<size_t>(8, size_t(kToneBlockSeconds * rate_))) {
    // The bilinear transform of a Butterworth pair, Q 1/sqrt(2).
    const double k = std::tan(std::numbers::pi * kLowPassCorner / rate_), q = std::numbers::sqrt2 / 2;
    const double norm = 1 / (1 + k / q + k * k);
    Section section;
    section.b0 = k * k * norm;
    section.b1 = 2 * section.b0;
    section.b2 = section.b0;
    section.a1 = 2 * (k * k - 1) * norm;
    section.a2 = (1 - k / q + k * k) * norm;
    first_ = second_ = section;
    low_.reserve(blockSize_);
}

void AudioToneDetector::push(std::span<const float> audio) {
    for (float sample : front_.push(audio)) {
        const double low = second_.run(first_.run(sample));
        low_.push_back(float(low));
        power_ += double(sample) * sample;
        lowPower_ += low * low;
        if (low_.size() == blockSize_) endBlock();
    }
}

void AudioToneDetector::endBlock() {
    ToneBlock block;
    const double meanPower = power_ / double(blockSize_);
    if (meanPower < kSilence) {
        block.kind = BlockKind::faded;
    } else if (lowPower_ >= kNarrowShare * power_) {
        const double amplitude = std::sqrt(2 * lowPower_ / double(blockSize_));
        const double start = double(blockStart_);
        const std::vector<double> changes = levelChanges(
            low_, 0, float(0.2 * amplitude), [&](double at) { return front_.firstTime() + (start + at) / rate_; });
        measureChanges(changes, search_, block);
    }
    blocks_.push_back(block);
    blockStart_ += blockSize_;
    low_.clear();
    power_ = lowPower_ = 0;
}

std::vector<AptTone> AudioToneDetector::tones() const { return joinToneBlocks(blocks_, AptForm::audio, search_); }

void AudioToneDetector::forgetBefore(double seconds) {
    const auto ended = size_t(std::max(0.0, seconds * rate_ / double(blockSize_)));
    const size_t drop = std::min(blocks_.size(), ended > forgotten_ ? ended - forgotten_ : 0);
    blocks_.erase(blocks_.begin(), blocks_.begin() + std::ptrdiff_t(drop));
    forgotten_ += drop;
}

std::vector<AptTone> findAudioTones(std::span<const float> audio, unsigned rate, const AptSearch& search) {
    AudioToneDetector detector(rate, search);
    detector.push(audio);
    return detector.tones();
}
