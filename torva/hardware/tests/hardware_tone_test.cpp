// The rendered audio: tone frequency, phase continuity, ramps and the D/A level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "hardware_test_support.h"
#include "sine_samples.h"

namespace {

constexpr double kInputClock = SimulatedPc::kInputClock;
constexpr int kAmplitude = AudioRenderer::kAmplitude;

// The tone's frequency from the rising zero crossings between two instants
// (interpolated between samples, then a least-squares line through them).
double measuredFrequency(const std::vector<int16_t>& s, unsigned rate, double fromSeconds, double toSeconds) {
    std::vector<double> crossings;
    for (size_t i = static_cast<size_t>(fromSeconds * rate); i + 1 < static_cast<size_t>(toSeconds * rate); ++i) {
        if (s[i] < 0 && s[i + 1] >= 0) crossings.push_back(i + double(s[i]) / (double(s[i]) - s[i + 1]));
    }
    const double n = static_cast<double>(crossings.size());
    double sumK = 0, sumT = 0, sumKK = 0, sumKT = 0;
    for (size_t k = 0; k < crossings.size(); ++k) {
        sumK += k;
        sumT += crossings[k];
        sumKK += double(k) * k;
        sumKT += k * crossings[k];
    }
    const double samplesPerCycle = (n * sumKT - sumK * sumT) / (n * sumKK - sumK * sumK);
    return rate / samplesPerCycle;
}

std::vector<int16_t> steadyTone(uint16_t divisor, unsigned rate, Waveform waveform, double seconds) {
    CapturingSink sink;
    SimulatedPc pc(&sink, nullptr, {rate, waveform, Pacing::foreground});
    pc.loadTimer2(divisor);
    pc.speakerOn();
    pc.runFor(static_cast<uint64_t>(seconds * kInputClock));
    pc.stop();
    return sink.samples_;
}

TEST(ToneAccuracy, frequency_is_input_clock_over_divisor) {
    const uint16_t divisors[] = {518, 701, 1193, 2982, 14000};
    const unsigned rates[] = {48000, 44100};
    for (Waveform waveform : {Waveform::sine, Waveform::square}) {
        for (unsigned rate : rates) {
            for (uint16_t divisor : divisors) {
                auto samples = steadyTone(divisor, rate, waveform, 1.2);
                EXPECT_NEAR(measuredFrequency(samples, rate, 0.1, 1.1), kInputClock / divisor, 0.05)
                    << "divisor " << divisor << " at " << rate << " Hz, "
                    << (waveform == Waveform::sine ? "sine" : "square");
            }
        }
    }
}

// The picture handler's pattern: a new divisor at every tick of the sample clock.
struct DivisorChanger {
    SimulatedPc* pc;
    std::vector<uint16_t> divisors;
    size_t next = 0;
    static void entry(void* context) {
        auto* self = static_cast<DivisorChanger*>(context);
        self->pc->loadTimer2(self->divisors[self->next++ % self->divisors.size()]);
        self->pc->endOfInterrupt();
    }
};

TEST(ToneAccuracy, phase_runs_on_without_a_jump_at_every_divisor_change) {
    CapturingSink sink;
    SimulatedPc pc(&sink, nullptr);
    pc.recordWrites(true);
    DivisorChanger changer{&pc, {518, 701, 595, 520, 650}};
    pc.loadTimer2(600);
    pc.speakerOn();
    pc.loadTimer0(593);  // about 2012 changes a second, at instants between the samples
    pc.setTimerVector({&DivisorChanger::entry, &changer});
    pc.runFor(static_cast<uint64_t>(kInputClock));
    pc.stop();

    // The reference: sin of the phase integrated exactly from the recorded loads.
    std::vector<std::pair<uint64_t, uint16_t>> loads;
    for (const OutputWrite& w : pc.writes())
        if (w.kind == OutputKind::timer2Load) loads.emplace_back(w.time, w.value);
    ASSERT_GT(loads.size(), 1800u);
    const auto& s = sink.samples_;
    double phase = 0;  // cycles at the instant `at`
    double at = 0;
    size_t segment = 0;
    int worst = 0;
    for (size_t n = 200; n < s.size(); ++n) {  // past the speaker's ramp
        const double instant = double(n) * kInputClock / 48000.0;
        while (segment + 1 < loads.size() && double(loads[segment + 1].first) <= instant) {
            phase += (double(loads[segment + 1].first) - at) / loads[segment].second;
            at = double(loads[segment + 1].first);
            ++segment;
        }
        const double expected = kAmplitude * std::sin(2 * std::numbers::pi * (phase + (instant - at) / loads[segment].second));
        worst = std::max(worst, std::abs(s[n] - static_cast<int>(std::lrint(expected))));
    }
    EXPECT_LE(worst, 2) << "largest deviation from the continuous phase, in sample steps";
}

TEST(SpeakerGate, off_is_silence_and_the_edges_are_ramped) {
    CapturingSink sink;
    SimulatedPc pc(&sink, nullptr);
    pc.loadTimer2(1193);  // 1 kHz
    pc.runFor(1193);      // 1 ms, speaker off
    pc.speakerOn();
    pc.runFor(11932);  // 10 ms
    pc.speakerOff();
    pc.runFor(11932);
    pc.stop();
    const auto& s = sink.samples_;
    ASSERT_GT(s.size(), 1000u);
    for (size_t i = 0; i < 48; ++i) EXPECT_EQ(s[i], 0) << i;
    int peakOfFirstCycle = 0, peakLater = 0;
    for (size_t i = 48; i < 96; ++i) peakOfFirstCycle = std::max(peakOfFirstCycle, std::abs(int{s[i]}));
    for (size_t i = 400; i < 528; ++i) peakLater = std::max(peakLater, std::abs(int{s[i]}));
    EXPECT_LT(peakOfFirstCycle, kAmplitude * 3 / 4);  // ramping up, not a step
    EXPECT_GT(peakLater, kAmplitude * 99 / 100);
    for (size_t i = 528 + 200; i < s.size(); ++i) EXPECT_EQ(s[i], 0) << i;
}

TEST(ModemLevel, printer_port_byte_is_held_as_the_da_level) {
    CapturingSink sink;
    SimulatedPc pc(&sink, nullptr);
    pc.runFor(2486);  // 100 samples of silence before any byte
    struct Step {
        uint8_t value;
        int expected;
    };
    const Step steps[] = {{63, kAmplitude}, {0, -kAmplitude}, {32, kAmplitude / 63}, {0xFF, kAmplitude}};
    for (const Step& step : steps) {
        pc.printerPort(0x378, step.value);  // bits 6 and 7 are not part of the level
        pc.runFor(2486);
    }
    pc.stop();
    const auto& s = sink.samples_;
    ASSERT_GE(s.size(), 500u);
    for (size_t i = 0; i < 100; ++i) ASSERT_EQ(s[i], 0) << i;
    for (size_t k = 0; k < 4; ++k)
        for (size_t i = 100 * (k + 1) + 1; i < 100 * (k + 2); ++i)
            ASSERT_NEAR(s[i], steps[k].expected, 1) << "byte " << int{steps[k].value} << ", sample " << i;
}

#if defined(__SSE2__)
// The vector path of the sine gives the samples of the one-at-a-time path,
// bit for bit, for phases anywhere in the cycle (table ends and fraction
// bits near rounding included), steps of every size and counts that leave
// a remainder.
TEST(SineSamples, vector_path_gives_the_portable_samples) {
    uint64_t random = 0x9E3779B97F4A7C15ull;
    auto next = [&] {
        random ^= random << 13;
        random ^= random >> 7;
        random ^= random << 17;
        return random;
    };
    for (int round = 0; round < 2000; ++round) {
        const uint64_t phase = round < 4 ? ~uint64_t{0} - uint64_t(round) : next();
        const uint64_t step = next() >> (round % 48);
        const size_t count = round % 41;
        std::vector<int16_t> portable(count), vector(count);
        const uint64_t portableEnd = sineSamplesPortable(phase, step, portable.data(), count);
        const uint64_t vectorEnd = sineSamplesSse2(phase, step, vector.data(), count);
        ASSERT_EQ(vector, portable) << "phase " << phase << " step " << step;
        ASSERT_EQ(vectorEnd, portableEnd);
    }
}
#endif

}  // namespace
