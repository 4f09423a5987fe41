// The transmitter forms in the automatic mode, with no hints: the NOAA
// form (alternation APT, white beginning every line) and the centred-pulse
// form (audio APT tones, the phasing pulse centred on the line start), on
// charts with a frame or stripes that repeat every line, through a radio
// path. Each must come out complete, at the right rate, with its content
// starting at the first column.
#include <gtest/gtest.h>

#include <cmath>

#include "rx_test_support.h"

namespace {

enum class Chart { pattern, framed, stripes };

ReceivedPicture chartOf(Chart chart, int width, int lines) {
    switch (chart) {
        case Chart::pattern: return testPattern(width, lines);
        case Chart::framed:
            // White with a 3-pixel black frame inset by 20 pixels, and a text-like block.
            return makePicture(width, lines, [=](int x, int y) -> uint8_t {
                const bool side = (x >= 20 && x < 23) || (x >= width - 23 && x < width - 20);
                const bool block = x > width / 3 && x < width / 2 && y > lines / 3 && y < lines / 2 && (x / 5 + y) % 3;
                return side || block ? 0 : 63;
            });
        case Chart::stripes:
            // Eight black and white pairs across every line.
            return makePicture(width, lines, [=](int x, int) -> uint8_t { return (x * 16 / width) % 2 ? 0 : 63; });
    }
    return {};
}

struct FormCase {
    const char* name;
    WefaxSender sender;
    int ioc;
    double linesPerMinute;
    Chart chart;
    double snr = 0;  // 0: clean
    double offset = 0, ppm = 0;
};

const FormCase kCases[] = {
    {"noaa framed 576/120", WefaxSender::noaa, 576, 120, Chart::framed},
    {"noaa framed 288/60", WefaxSender::noaa, 288, 60, Chart::framed},
    {"noaa stripes 576/120", WefaxSender::noaa, 576, 120, Chart::stripes},
    {"centred pattern 576/120", WefaxSender::centredPulse, 576, 120, Chart::pattern},
    {"centred framed 576/90 -80 Hz", WefaxSender::centredPulse, 576, 90, Chart::framed, 0, -80},
    {"centred pattern 288/240 20 dB +80 Hz +300 ppm", WefaxSender::centredPulse, 288, 240, Chart::pattern, 20, 80, 300},
    {"centred stripes 288/120 10 dB", WefaxSender::centredPulse, 288, 120, Chart::stripes, 10},
};

TEST(ReceiverForms, every_form_is_received_whole_in_the_automatic_mode) {
    constexpr int kLines = 40;
    for (const FormCase& c : kCases) {
        WefaxTransmission setup;
        setup.sender = c.sender;
        setup.ioc = c.ioc;
        setup.linesPerMinute = c.linesPerMinute;
        setup.offset = c.offset;
        setup.clockPpm = c.ppm;
        setup.phasingLines = c.sender == WefaxSender::centredPulse ? 20 : 30;
        const ReceivedPicture source = chartOf(c.chart, pixelsOfIoc(c.ioc), kLines);
        Audio audio = wefaxSignal(setup, source);
        if (c.snr > 0) addNoise(audio, c.snr);
        const Reception reception = receiveAudio(audio);
        ASSERT_EQ(reception.status, ReceptionStatus::received) << c.name;
        const ReceptionReport& report = reception.report;
        ASSERT_TRUE(report.start && report.stop) << c.name;
        EXPECT_EQ(report.start->form, c.sender == WefaxSender::noaa ? AptForm::alternation : AptForm::audio) << c.name;
        EXPECT_EQ(report.kind, c.sender == WefaxSender::noaa ? PhasingKind::leading : PhasingKind::centred) << c.name;
        EXPECT_EQ(report.ioc, c.ioc) << c.name;
        EXPECT_EQ(report.linesPerMinute, c.linesPerMinute) << c.name;
        EXPECT_NEAR(report.clockPpm, c.ppm, 30) << c.name;
        EXPECT_NEAR(report.tuningOffset, c.offset, 10) << c.name;
        EXPECT_EQ(reception.picture.lines, kLines) << c.name;
        const Comparison match =
            compare(reception.picture, c.sender == WefaxSender::noaa ? readFromWithin(source, 0.05) : source);
        EXPECT_LE(std::abs(match.shiftX), 1) << c.name;
        // Stripes are alike in every line: no vertical shift shows.
        if (c.chart != Chart::stripes) {
            EXPECT_EQ(match.shiftY, 0) << c.name;
        }
        EXPECT_LT(std::abs(match.slant), 1.0) << c.name;
        EXPECT_LE(match.meanError, c.snr == 10 ? 25.0 : c.snr == 20 ? 15.0 : 10.0) << c.name;
    }
}

TEST(ReceiverForms, every_transmission_of_a_recording_comes_out_in_order) {
    // Three back to back: the first without its stop tone (the second's
    // start tone cuts it), the second in the other form and IOC.
    constexpr int kLines = 30;
    Audio recording{11025, {}};
    const struct {
        WefaxSender sender;
        int ioc;
        bool stopTone;
    } sent[] = {{WefaxSender::noaa, 576, false}, {WefaxSender::centredPulse, 288, true}, {WefaxSender::noaa, 576, true}};
    for (const auto& s : sent) {
        WefaxTransmission setup;
        setup.sender = s.sender;
        setup.ioc = s.ioc;
        setup.stopTone = s.stopTone;
        const Audio audio = wefaxSignal(setup, chartOf(Chart::framed, pixelsOfIoc(s.ioc), kLines));
        recording.samples.insert(recording.samples.end(), audio.samples.begin(), audio.samples.end());
    }
    const std::vector<Reception> received = receiveTransmissions(recording.samples, recording.rate, {});
    ASSERT_EQ(received.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(received[i].status, sent[i].stopTone ? ReceptionStatus::received : ReceptionStatus::cutOff) << i;
        EXPECT_EQ(received[i].report.ioc, sent[i].ioc) << i;
        // Without a stop tone the next one's lead-in of white carrier (3 s)
        // reads as picture.
        EXPECT_EQ(received[i].picture.lines, kLines + (sent[i].stopTone ? 0 : 6)) << i;
    }
    EXPECT_LT(received[0].report.pictureStart, received[1].report.pictureStart);
    EXPECT_LT(received[1].report.pictureStart, received[2].report.pictureStart);
}

}  // namespace
