// The audio of the simulated PC: speaker tone and D/A level, sample by sample
// between the instants at which the machine changes them.
#include "audio_renderer.h"

#include <cmath>

#include "sine_samples.h"

namespace {

constexpr double kRampSeconds = 0.002;
constexpr double kTwoTo64 = 18446744073709551616.0;

// A number of cycles (any real number of moderate size) as a phase, 2^64
// being one cycle: only the fraction counts.
uint64_t cyclesToPhase(double cycles) {
    double whole = static_cast<double>(static_cast<int64_t>(cycles));
    if (whole > cycles) whole -= 1.0;
    double fraction = cycles - whole;  // 0 <= fraction < 1
    return fraction >= 1.0 ? 0 : static_cast<uint64_t>(fraction * kTwoTo64);
}

// The residue that turns the naive step of a square wave at phase 0 into a
// band-limited one (polyBLEP): nonzero only within one sample of the edge,
// so the common case is two integer comparisons.
inline double polyBlep(uint64_t phase, uint64_t step) {
    if (phase < step) {
        double x = static_cast<double>(phase) / static_cast<double>(step);
        return x + x - x * x - 1.0;
    }
    if (phase > ~step) {  // within one step before the edge
        double x = -static_cast<double>(0 - phase) / static_cast<double>(step);
        return x * x + x + x + 1.0;
    }
    return 0.0;
}

constexpr uint64_t kHalfCycle = uint64_t{1} << 63;

inline float squareSample(uint64_t phase, uint64_t step) {
    double square = phase < kHalfCycle ? 1.0 : -1.0;
    return static_cast<float>(square + polyBlep(phase, step) - polyBlep(phase + kHalfCycle, step));
}

}  // namespace

AudioRenderer::AudioRenderer(unsigned sampleRate, Waveform waveform)
    : sampleRate_(sampleRate),
      waveform_(waveform),
      step_(phaseStep(divisor_)),
      perSampleRate_(1.0 / sampleRate),
      rampStep_(static_cast<float>(1.0 / (kRampSeconds * sampleRate))) {
    changes_.reserve(changeQueueSize);
}

uint64_t AudioRenderer::timeOfSample(uint64_t sample) const {
    return (sample * kInputClock + sampleRate_ - 1) / sampleRate_;
}

uint64_t AudioRenderer::phaseStep(uint32_t divisor) const {
    return cyclesToPhase(static_cast<double>(kInputClock) / (static_cast<double>(divisor) * sampleRate_));
}

void AudioRenderer::renderUntil(uint64_t time, std::vector<int16_t>& out) {
    for (const Change& change : changes_) {
        renderTo(change.time, out);
        switch (change.kind) {
            case ChangeKind::divisor: applyDivisor(change.time, change.value); break;
            case ChangeKind::speaker: target_ = change.value != 0 ? 1.0f : 0.0f; break;
            case ChangeKind::level:
                level_ = (static_cast<float>(change.value & 63) * 2.0f - 63.0f) / 63.0f;
                break;
        }
    }
    changes_.clear();
    renderTo(time, out);
}

void AudioRenderer::renderTo(uint64_t time, std::vector<int16_t>& out) {
    // Sample n lies before time when n * kInputClock < time * sampleRate.
    uint64_t end = (time * sampleRate_ + kInputClock - 1) / kInputClock;
    if (end > nextSample_) renderSamples(end, out);
}

void AudioRenderer::queue(uint64_t time, ChangeKind kind, uint32_t value) { changes_.push_back({time, value, kind}); }

void AudioRenderer::setDivisor(uint64_t time, uint32_t divisor) {
    // A divisor already in effect changes nothing.
    if (divisor == queuedDivisor_) return;
    queuedDivisor_ = divisor;
    queue(time, ChangeKind::divisor, divisor);
}

void AudioRenderer::applyDivisor(uint64_t time, uint32_t divisor) {
    if (divisor == divisor_) return;
    // phase_ holds the phase at the next sample as if the old tone had gone
    // on; carry the difference of the two tones from the change to that sample.
    const Tone& tone = toneFor(divisor);
    // (next sample's instant - time) * sampleRate: 0 up to one sample, as the
    // samples before time have been rendered.
    const uint64_t sampleAt = nextSample_ * kInputClock, changeAt = time * sampleRate_;
    const uint64_t clocksNum = sampleAt > changeAt ? sampleAt - changeAt : 0;
    double clocks = static_cast<double>(clocksNum) * perSampleRate_;
    phase_ += cyclesToPhase(clocks * (tone.cyclesPerClock - cyclesPerClock_));
    divisor_ = divisor;
    cyclesPerClock_ = tone.cyclesPerClock;
    step_ = tone.step;
}

// The picture handlers cycle through the 64 divisors of a tone table: their
// per-divisor figures are kept rather than divided out at every tick.
const AudioRenderer::Tone& AudioRenderer::toneFor(uint32_t divisor) {
    Tone& tone = tones_[(divisor * 2654435761u) >> (32 - kToneCacheBits)];
    if (tone.divisor != divisor) {
        tone.divisor = divisor;
        tone.cyclesPerClock = 1.0 / divisor;
        tone.step = phaseStep(divisor);
    }
    return tone;
}

void AudioRenderer::setSpeaker(uint64_t time, bool sounding) { queue(time, ChangeKind::speaker, sounding ? 1 : 0); }

void AudioRenderer::setLevel(uint64_t time, uint8_t level) { queue(time, ChangeKind::level, level); }

float AudioRenderer::toneSample(uint64_t phase) const {
    if (waveform_ == Waveform::sine) return sineAt(phase);
    return squareSample(phase, step_);
}

void AudioRenderer::renderSamples(uint64_t end, std::vector<int16_t>& out) {
    const size_t count = end - nextSample_;
    const size_t first = out.size();
    out.resize(first + count);
    int16_t* samples = out.data() + first;
    size_t i = 0;
    // While the speaker's ramp runs, sample by sample.
    for (; i < count && envelope_ != target_; ++i) {
        envelope_ = target_ > envelope_ ? std::fmin(target_, envelope_ + rampStep_)
                                        : std::fmax(target_, envelope_ - rampStep_);
        samples[i] = toneToSample(envelope_ * toneSample(phase_) + (1.0f - envelope_) * level_);
        phase_ += step_;
    }
    // The rest at the envelope reached (nothing is left when the ramp took all).
    if (envelope_ == 0.0f) {
        // Speaker silent: the held D/A level; the phase runs on.
        std::fill(samples + i, samples + count, toneToSample(level_));
        phase_ += step_ * (count - i);
    } else if (waveform_ == Waveform::sine) {
        phase_ = sineSamples(phase_, step_, samples + i, count - i);
    } else {
        uint64_t phase = phase_;
        for (; i < count; ++i) {
            samples[i] = toneToSample(squareSample(phase, step_));
            phase += step_;
        }
        phase_ = phase;
    }
    nextSample_ = end;
}
