// The tuning strip's spectrum: a tone shows in its column, at its level.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tuning_strip.h"

namespace {

TEST(BandSpectrum, a_tone_in_its_column_at_its_level) {
    for (const unsigned rate : {11025u, 48000u}) {
        BandSpectrum spectrum(rate, BandSpectrum::sizeFor(rate));
        for (const double hz : {1500.0, 2300.0}) {
            std::vector<float> tone(spectrum.size());
            for (size_t i = 0; i < tone.size(); ++i) tone[i] = float(0.5 * std::sin(2 * std::numbers::pi * hz * double(i) / rate));
            const SpectrumFrame frame = spectrum.frame(tone);
            ASSERT_EQ(frame.columns.size(), size_t(kBandColumns));
            const auto peak = std::max_element(frame.columns.begin(), frame.columns.end()) - frame.columns.begin();
            EXPECT_NEAR(kBandLow + (double(peak) + 0.5) * 10, hz, 10) << rate << " " << hz;
            // Half of full scale: -6 dB.
            EXPECT_NEAR(kFloorDb * (1 - frame.columns[size_t(peak)] / 255.0), -6, 1.5) << rate << " " << hz;
            EXPECT_NEAR(frame.levelDb, -6, 0.5);
            EXPECT_LT(frame.columns[size_t((peak + 60) % kBandColumns)], frame.columns[size_t(peak)] / 2);
        }
    }
}

TEST(BandSpectrum, silence_and_a_short_start) {
    BandSpectrum spectrum(11025, BandSpectrum::sizeFor(11025));
    const std::vector<float> few(10, 0.0f);
    const SpectrumFrame frame = spectrum.frame(few);
    EXPECT_EQ(frame.levelDb, kFloorDb);
    for (uint8_t column : frame.columns) EXPECT_EQ(column, 0);
}

}  // namespace
