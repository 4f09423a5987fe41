// The whole demodulator on a known FM signal: a carrier swept by a slow
// sine, demodulated and compared with the frequency it was sent at, at the
// times the track says its entries stand.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "fm_demodulator.h"

namespace {

constexpr double kCentre = 1900, kSwing = 400, kSweep = 3;  // Hz, Hz, Hz of the sweep

double sentFrequency(double t) { return kCentre + kSwing * std::sin(2 * std::numbers::pi * kSweep * t); }

std::vector<float> sweptCarrier(unsigned rate, double seconds) {
    std::vector<float> audio(size_t(seconds * rate));
    for (size_t n = 0; n < audio.size(); ++n) {
        const double t = double(n) / rate;
        // The phase is the integral of the frequency.
        const double phase = 2 * std::numbers::pi * kCentre * t +
                             kSwing / kSweep * (1 - std::cos(2 * std::numbers::pi * kSweep * t));
        audio[n] = float(0.5 * std::cos(phase));
    }
    return audio;
}

DemodulatorSetup setupAt(unsigned rate) {
    DemodulatorSetup setup;
    setup.inputRate = rate;
    setup.centre = kCentre;
    setup.halfBandwidth = 1100;
    return setup;
}

TEST(FmDemodulator, gives_back_the_frequency_sent_at_every_rate) {
    for (unsigned rate : {8000u, 11025u, 22050u, 48000u, 96000u}) {
        const std::vector<float> audio = sweptCarrier(rate, 2);
        const FrequencyTrack track = demodulate(audio, setupAt(rate));
        EXPECT_NEAR(track.rate, 11025, 11025 * 0.3) << rate;
        ASSERT_EQ(track.frequency.size(), audio.size() / size_t(std::lround(rate / track.rate))) << rate;
        double worst = 0;
        // From the time the filter has filled.
        for (size_t i = size_t(0.1 * track.rate); i < track.frequency.size(); ++i) {
            const double t = track.firstTime + double(i) / track.rate;
            worst = std::max(worst, std::abs(track.frequency[i] - sentFrequency(t)));
            ASSERT_NEAR(track.amplitude[i], 0.25, 0.01) << rate << " Hz, entry " << i;
        }
        // A quarter of a grey level of 64 over a swing of 800 Hz.
        EXPECT_LT(worst, 3.0) << rate;
    }
}

TEST(FmDemodulator, pieces_of_any_size_give_the_same_track) {
    const std::vector<float> audio = sweptCarrier(48000, 1);
    const FrequencyTrack whole = demodulate(audio, setupAt(48000));
    FmDemodulator demodulator(setupAt(48000));
    FrequencyTrack pieces;
    for (size_t at = 0, piece = 1; at < audio.size(); at += piece, piece = piece * 5 % 9001 + 1)
        demodulator.push(std::span(audio).subspan(at, std::min(piece, audio.size() - at)), pieces);
    EXPECT_EQ(pieces.rate, whole.rate);
    EXPECT_EQ(pieces.firstTime, whole.firstTime);
    EXPECT_EQ(pieces.frequency, whole.frequency);
    EXPECT_EQ(pieces.amplitude, whole.amplitude);
}

}  // namespace
