// AudioRenderer: turns the simulated PC's outputs into audio samples.
//
// Times are virtual time in input clocks of the timer; sample n falls at the
// instant n * kInputClock / sampleRate. A change made at time t applies to
// every sample at or after t. Changes are queued with their instants and
// rendered in order when audio is wanted (renderUntil), so that the
// machine's thousands of tone changes a second cost a queue entry each
// while they happen and are rendered together, block by block.
//
// Speaker path: the tone kInputClock / divisor, phase-continuous across every
// divisor change (the phase is carried exactly to the instant of the change),
// as a sine or as the speaker's square wave (band-limited edges). Speaker
// off is silence; on and off are ramped over a couple of milliseconds so
// they do not click. Modem path: the 6-bit D/A level last written to the
// printer port, held between writes (0 lowest, 63 highest); it is heard while
// the speaker is off, and nothing is heard before the first write.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc_hardware.h"
#include "sine_samples.h"

enum class Waveform : uint8_t { sine, square };

class AudioRenderer {
public:
    static constexpr uint32_t kInputClock = kPcInputClock;
    // Peak sample value of the tone and of the D/A levels 0 and 63.
    static constexpr int kAmplitude = kToneAmplitude;

    AudioRenderer(unsigned sampleRate, Waveform waveform);

    unsigned sampleRate() const { return sampleRate_; }
    // Index of the next sample to be rendered.
    uint64_t nextSample() const { return nextSample_; }
    // The first virtual time at or after which `sample` is due.
    uint64_t timeOfSample(uint64_t sample) const;

    // Renders every queued change and appends every sample whose instant
    // lies before `time`; no queued change may lie after `time`.
    void renderUntil(uint64_t time, std::vector<int16_t>& out);
    // Queue a change at `time`, which is never before an earlier change or
    // the last renderUntil.
    void setDivisor(uint64_t time, uint32_t divisor);  // 1 to 65536
    void setSpeaker(uint64_t time, bool sounding);
    void setLevel(uint64_t time, uint8_t level);  // 0 to 63
    // True when so many changes wait that the caller had better render
    // them (the queue grows beyond, nothing is lost).
    bool changesFull() const { return changes_.size() >= changeQueueSize; }

private:
    enum class ChangeKind : uint8_t { divisor, speaker, level };
    struct Change {
        uint64_t time;
        uint32_t value;
        ChangeKind kind;
    };
    static constexpr size_t changeQueueSize = 4096;
    void queue(uint64_t time, ChangeKind kind, uint32_t value);
    // Appends the samples before `time` as things stand.
    void renderTo(uint64_t time, std::vector<int16_t>& out);
    void applyDivisor(uint64_t time, uint32_t divisor);

    // Samples from nextSample_ up to (not including) `end`.
    void renderSamples(uint64_t end, std::vector<int16_t>& out);
    float toneSample(uint64_t phase) const;
    uint64_t phaseStep(uint32_t divisor) const;
    struct Tone {
        uint32_t divisor = 0;
        double cyclesPerClock = 0;
        uint64_t step = 0;
    };
    const Tone& toneFor(uint32_t divisor);
    static constexpr int kToneCacheBits = 7;

    unsigned sampleRate_;
    Waveform waveform_;
    uint64_t nextSample_ = 0;
    uint32_t divisor_ = 65536;
    double cyclesPerClock_ = 1.0 / 65536;
    uint64_t phase_ = 0;  // at sample nextSample_; 2^64 is one cycle
    uint64_t step_;       // phase advance per sample
    double perSampleRate_;
    std::array<Tone, 1 << kToneCacheBits> tones_{};
    float envelope_ = 0;  // 0 silent .. 1 full tone
    float target_ = 0;
    float rampStep_;
    float level_ = 0;  // the held D/A output, already scaled
    std::vector<Change> changes_;
    uint32_t queuedDivisor_ = 65536;  // the divisor once every queued change is rendered
};
