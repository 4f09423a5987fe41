// The detection units on tracks and audio made for them: each tone
// detector on its own form of APT tone and on what must not be one, the
// phasing search on phasing followed by a framed chart, the line rate and
// line start of a picture without phasing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>

#include "apt_detector.h"
#include "audio_tone_detector.h"
#include "line_sync.h"
#include "phasing_detector.h"

namespace {

constexpr double kRate = 11025, kBlack = 1500, kWhite = 2300;

// A track of brightness (0 black .. 1 white) over time, as the
// demodulator hands it on: the carrier's frequency, at full amplitude.
FrequencyTrack trackOf(double seconds, const std::function<double(double)>& brightness) {
    FrequencyTrack track;
    track.rate = kRate;
    for (size_t i = 0; i < size_t(seconds * kRate); ++i) {
        track.frequency.push_back(float(kBlack + brightness(double(i) / kRate) * (kWhite - kBlack)));
        track.amplitude.push_back(1);
    }
    return track;
}

double alternating(double t, double rate) { return std::fmod(t * rate, 1.0) < 0.5 ? 0 : 1; }

TEST(AptDetector, finds_an_alternation_at_its_rate_but_never_one_below_20_hz) {
    for (auto [rate, found] : {std::pair{300.0, true}, std::pair{675.0, true}, std::pair{16.0, false}}) {
        const FrequencyTrack track = trackOf(12, [r = rate](double t) { return t >= 3 && t < 8 ? alternating(t, r) : 1; });
        const std::vector<AptTone> tones = findAptTones(track);
        ASSERT_EQ(tones.size(), found ? 1u : 0u) << rate;
        if (!found) continue;
        EXPECT_EQ(tones[0].form, AptForm::alternation);
        EXPECT_NEAR(tones[0].rate, rate, 0.01 * rate);
        EXPECT_NEAR(tones[0].start, 3, 0.01);
        EXPECT_NEAR(tones[0].end, 8, 0.01);
        EXPECT_NEAR(tones[0].middle, (kBlack + kWhite) / 2, 20);
    }
}

std::vector<float> sine(double seconds, double frequency, double rate = kRate, double amplitude = 0.5) {
    std::vector<float> audio;
    for (size_t i = 0; i < size_t(seconds * rate); ++i)
        audio.push_back(float(amplitude * std::sin(2 * std::numbers::pi * frequency * double(i) / rate)));
    return audio;
}

// At the working rate and at a rate the detector first brings down to it.
constexpr double kAudioRates[] = {kRate, 48000};

TEST(AudioToneDetector, finds_a_sustained_narrow_tone_wherever_the_tuning_puts_it) {
    for (double rate : kAudioRates)
        for (double frequency : {300.0, 380.0, 450.0, 595.0, 755.0}) {
            std::vector<float> audio = sine(2, 1900, rate);  // carrier before and after
            const std::vector<float> tone = sine(5, frequency, rate), after = sine(2, 2300, rate);
            audio.insert(audio.end(), tone.begin(), tone.end());
            audio.insert(audio.end(), after.begin(), after.end());
            // Band noise at 10 dB in 3 kHz.
            std::mt19937 random(7);
            std::normal_distribution<double> noise(0, std::sqrt(0.125 / 10 * (rate / 2) / 3000));
            for (float& s : audio) s = float(s + noise(random));
            const std::vector<AptTone> tones = findAudioTones(audio, unsigned(rate));
            ASSERT_EQ(tones.size(), 1u) << rate << ": " << frequency;
            EXPECT_EQ(tones[0].form, AptForm::audio);
            EXPECT_NEAR(tones[0].rate, frequency, 1.5) << rate << ": " << frequency;
            EXPECT_NEAR(tones[0].start, 2, 0.02) << rate << ": " << frequency;
            EXPECT_NEAR(tones[0].end, 7, 0.02) << rate << ": " << frequency;
        }
}

TEST(AudioToneDetector, takes_neither_the_carrier_nor_noise_nor_a_short_tone_for_one) {
    for (double rate : kAudioRates) {
        std::vector<float> carrier;
        double phase = 0;
        for (size_t i = 0; i < size_t(10 * rate); ++i) {
            // A picture: the carrier swept between black and white.
            phase += 2 * std::numbers::pi * (1900 + 400 * std::sin(double(i) * 0.01 * kRate / rate)) / rate;
            carrier.push_back(float(0.5 * std::sin(phase)));
        }
        std::vector<float> noise(size_t(10 * rate));
        std::mt19937 random(3);
        std::normal_distribution<float> gauss(0, 0.3f);
        for (float& s : noise) s = gauss(random);
        const std::vector<float> shortTone = sine(1.5, 450, rate);
        const std::vector<float>* audios[] = {&carrier, &noise, &shortTone};
        for (const std::vector<float>* audio : audios) EXPECT_TRUE(findAudioTones(*audio, unsigned(rate)).empty()) << rate;
    }
}

// Phasing of the NOAA form (5 % white beginning each line) at 120 lines
// per minute from 1 s (black before), then a framed chart: white, with the
// frame's sides near both ends of every line.
double phasingThenFramedChart(double t, int phasingLines) {
    constexpr double kPeriod = 0.5;
    if (t < 1) return 0;
    const double line = (t - 1) / kPeriod, along = line - std::floor(line);
    if (line < phasingLines) return along < 0.05 ? 1 : 0;
    return (along > 0.011 && along < 0.013) || (along > 0.987 && along < 0.989) ? 0 : 1;
}

TEST(PhasingDetector, finds_the_phasing_at_the_standard_rate_and_ends_it_where_the_chart_begins) {
    const FrequencyTrack track = trackOf(60, [](double t) { return phasingThenFramedChart(t, 30); });
    PhasingSearch search;
    search.from = 0;
    search.to = 60;
    search.middle = (kBlack + kWhite) / 2;
    search.swing = kWhite - kBlack;
    for (double rate : kStandardLineRates) search.periods.push_back(60 / rate);
    const std::optional<Phasing> phasing = findPhasing(track, search);
    ASSERT_TRUE(phasing);
    EXPECT_NEAR(phasing->linePeriod, 0.5, 1e-5);
    EXPECT_EQ(phasing->lastIndex, 29);
    EXPECT_GE(phasing->pulses, 29);
    EXPECT_NEAR(phasing->pulseWidth, 0.05, 0.003);
    EXPECT_FALSE(isOurPulse(*phasing));
    // The first pulse's centre, and after the last the picture.
    EXPECT_NEAR(phasing->firstBoundary, 1 + 0.0125, 1e-3);
    EXPECT_NEAR(pictureStart(*phasing, PhasingKind::leading), 1 + 30 * 0.5 + 0.025, 1e-3);
    EXPECT_NEAR(pictureStart(*phasing, PhasingKind::centred), 1 + 30 * 0.5 + 0.0125, 1e-3);

    // Tried at 240 lines per minute only, the pulses every other line start
    // are a harmonic; tried at 60, every other pulse lies inside a line.
    for (double rate : {240.0, 60.0}) {
        search.periods = {60 / rate};
        search.trySpacing = false;
        EXPECT_FALSE(findPhasing(track, search)) << rate;
    }
}

TEST(LineSync, the_picture_gives_the_standard_rate_the_clock_and_the_line_start) {
    // The framed chart without phasing, its clock 150 ppm slow, with a
    // text-like block whose rows of ten lines differ, the recording beginning 0.3 of a
    // line in.
    const double period = 0.5 * (1 + 150e-6);
    std::mt19937 random(11);
    std::vector<bool> text(201 * 40);
    for (size_t i = 0; i < text.size(); ++i) text[i] = random() % 8 == 0;
    const FrequencyTrack track = trackOf(100, [&](double t) {
        const double line = t / period + 0.3, along = line - std::floor(line);
        const auto y = size_t(line);
        if (along > 0.3 && along < 0.5 && text[y / 10 * 40 + size_t((along - 0.3) * 200)]) return 0.0;
        return (along > 0.011 && along < 0.013) || (along > 0.987 && along < 0.989) ? 0.0 : 1.0;
    });
    std::vector<double> periods;
    for (double rate : kStandardLineRates) periods.push_back(60 / rate);
    const std::optional<double> standard = linePeriodOfPicture(track, 0, 100, periods);
    ASSERT_TRUE(standard);
    EXPECT_EQ(*standard, 0.5);
    const std::optional<LineSync> sync = syncFromPicture(track, 0, 100, *standard);
    ASSERT_TRUE(sync);
    EXPECT_NEAR((sync->period / 0.5 - 1) * 1e6, 150, 20);
    // The first whole line starts 0.7 of a line in.
    EXPECT_NEAR(sync->start / period, 0.7, 0.01);
}

TEST(LineSync, a_blank_carrier_or_noise_has_no_lines) {
    std::vector<double> periods;
    for (double rate : kStandardLineRates) periods.push_back(60 / rate);
    const FrequencyTrack blank = trackOf(60, [](double) { return 1.0; });
    std::mt19937 random(5);
    std::uniform_real_distribution<double> level(0, 1);
    const FrequencyTrack noise = trackOf(60, [&](double) { return level(random); });
    for (const FrequencyTrack* track : {&blank, &noise})
        EXPECT_FALSE(linePeriodOfPicture(*track, 0, 60, periods));
}

}  // namespace
