// Weather-fax transmissions of the standard, made by the generator of the
// test support (written from the standard, not from torva), received in
// the automatic mode and in the fixed ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "rx_test_support.h"

namespace {

constexpr int kLines = 40;

TEST(ReceiverWefax, finds_the_index_of_cooperation_and_the_line_rate) {
    for (int ioc : {576, 288}) {
        WefaxTransmission setup;
        setup.ioc = ioc;
        const ReceivedPicture source = testPattern(pixelsOfIoc(ioc), kLines);
        const Reception reception = receiveAudio(wefaxSignal(setup, source));
        ASSERT_EQ(reception.status, ReceptionStatus::received) << ioc;
        EXPECT_EQ(reception.report.ioc, ioc);
        EXPECT_EQ(reception.report.kind, PhasingKind::leading);
        EXPECT_EQ(reception.report.linesPerMinute, 120);
        EXPECT_NEAR(reception.report.stop->rate, 450, 5);
        EXPECT_NEAR(reception.report.black, 1500, 10);
        EXPECT_NEAR(reception.report.white, 2300, 10);
        EXPECT_EQ(reception.picture.width, pixelsOfIoc(ioc));
        EXPECT_EQ(reception.picture.lines, kLines) << ioc;
        const Comparison match = compare(reception.picture, readFromWithin(source, 0.05));
        // The white ends inside a pixel.
        EXPECT_LE(std::abs(match.shiftX), 1) << ioc;
        EXPECT_EQ(match.shiftY, 0) << ioc;
        // IOC 576 at 120 lines per minute has three samples of 11025 Hz per pixel.
        EXPECT_LE(match.meanError, 9.0) << ioc;
    }
}

TEST(ReceiverWefax, a_mistuned_noisy_receiver_with_a_clock_error_still_gets_the_picture) {
    for (auto [offset, ppm] : {std::pair{80.0, 300.0}, std::pair{-80.0, -300.0}}) {
        WefaxTransmission setup;
        setup.ioc = 288;
        setup.offset = offset;
        setup.clockPpm = ppm;
        const ReceivedPicture source = testPattern(pixelsOfIoc(288), kLines);
        Audio audio = wefaxSignal(setup, source);
        addNoise(audio, 20);
        const Reception reception = receiveAudio(audio);
        ASSERT_EQ(reception.status, ReceptionStatus::received) << offset;
        EXPECT_NEAR(reception.report.tuningOffset, offset, 8) << offset;
        EXPECT_NEAR(reception.report.clockPpm, ppm, 40) << offset;
        EXPECT_EQ(reception.picture.lines, kLines) << offset;
        const Comparison match = compare(reception.picture, readFromWithin(source, 0.05));
        EXPECT_LE(std::abs(match.shiftX), 1) << offset;
        EXPECT_EQ(match.shiftY, 0) << offset;
        EXPECT_LT(std::abs(match.slant), 0.5) << offset;
        EXPECT_LE(match.meanError, 10.0) << offset;
    }
}

TEST(ReceiverWefax, a_fixed_mode_takes_only_its_own_start_tone) {
    WefaxTransmission setup;
    setup.ioc = 288;
    const Audio audio = wefaxSignal(setup, testPattern(pixelsOfIoc(288), kLines));
    ReceiverOptions options;
    options.model = modelOf(ModeName::wefax576, {});
    EXPECT_EQ(receiveAudio(audio, options).status, ReceptionStatus::noStartTone);
    options.model = modelOf(ModeName::wefax288, {});
    EXPECT_EQ(receiveAudio(audio, options).status, ReceptionStatus::received);
}

TEST(ReceiverWefax, without_apt_the_lines_come_from_the_phasing) {
    // The recording begins after the start tone.
    WefaxTransmission setup;
    const ReceivedPicture source = testPattern(pixelsOfIoc(576), kLines);
    Audio audio = wefaxSignal(setup, source);
    audio.samples.erase(audio.samples.begin(), audio.samples.begin() + 9 * audio.rate);
    // The automatic mode finds the phasing by itself; --no-apt is a hint.
    ReceiverOptions hinted;
    hinted.model = modelOf(ModeName::wefax576, {});
    hinted.noApt = true;
    for (const ReceiverOptions& options : {ReceiverOptions{}, hinted}) {
        const Reception reception = receiveAudio(audio, options);
        ASSERT_EQ(reception.status, ReceptionStatus::received);
        EXPECT_FALSE(reception.report.start);
        EXPECT_EQ(reception.picture.lines, kLines);
        // Without the tone the form is not known: the line starts at the
        // pulse's centre, inside the white.
        EXPECT_EQ(compare(reception.picture, readFromWithin(source, 0.025)).shiftX, 0);
    }
}

TEST(ReceiverWefax, without_apt_or_phasing_the_lines_come_from_the_picture_itself) {
    // Soft vertical shapes, each line a little lighter or darker than the
    // last (as lines of a real picture differ), the recording cut inside
    // it: neither tones nor phasing are in it, and the sender's clock is
    // 200 ppm off.
    constexpr int kWidth = 905, kTall = 120;
    const ReceivedPicture source = makePicture(kWidth, kTall, [](int x, int y) -> uint8_t {
        const double flicker = double((y * 2654435761u >> 13) % 13) - 6;
        const double v = 30 + 18 * std::sin(x / 41.0) + 8 * std::sin(x / 13.0 + 2) + flicker;
        return uint8_t(std::clamp(v, 0.0, 63.0));
    });
    WefaxTransmission setup;
    setup.ioc = 288;
    setup.clockPpm = 200;
    Audio audio = wefaxSignal(setup, source);
    // Lead-in, start tone and phasing (3 + 5 + 15 s) and 2.4 lines go.
    const double period = 0.5 * (1 + 200e-6);
    audio.samples.erase(audio.samples.begin(), audio.samples.begin() + std::ptrdiff_t((23 + 30 * (period - 0.5) + 2.4 * period) * audio.rate));
    // The automatic mode needs no hint.
    ReceiverOptions hinted;
    hinted.model = modelOf(ModeName::wefax288, {});
    hinted.noApt = true;
    ReceiverOptions automatic;
    automatic.model.pixels = kWidth;
    for (const ReceiverOptions& options : {hinted, automatic}) {
        const Reception reception = receiveAudio(audio, options);
        // Received from inside the picture: not from its start.
        ASSERT_EQ(reception.status, ReceptionStatus::cutOff) << options.noApt;
        EXPECT_TRUE(reception.report.linesFromPicture);
        EXPECT_EQ(reception.report.linesPerMinute, 120);
        EXPECT_NEAR(reception.report.clockPpm, 200, 20) << options.noApt;
        EXPECT_NEAR(reception.report.tuningOffset, 0, 10) << options.noApt;
        // The line starts in the middle of the white that begins each
        // line, as the seam cannot tell its edges apart.
        const Comparison match = compare(reception.picture, readFromWithin(source, 0.025));
        EXPECT_EQ(match.shiftY, 3);  // the partial line is left out
        // The seam is found to a 256th of the line, 3.5 pixels here.
        EXPECT_LE(std::abs(match.shiftX), 2) << options.noApt;
        EXPECT_LT(std::abs(match.slant), 1.0) << options.noApt;
    }
}

}  // namespace
