// Transmissions rendered by torva, received back: the picture against its
// source, the stages found, and what the radio path does to them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "rx_test_support.h"

namespace {

constexpr int kWidth = 200, kLines = 60;

struct Rendered {
    Audio audio;
    ReceivedPicture source;
};

// torva's render of a picture with given settings, made once per test run.
const Rendered& rendered(const TorvaRender& render, const std::string& pattern = "test") {
    static std::map<std::string, Rendered> cache;
    const std::string key = pattern + std::to_string(render.rate) + "/" + std::to_string(render.white) + "/" +
                            std::to_string(render.aptStart) + "/" + std::to_string(render.aptStop) + "/" +
                            std::to_string(render.swing);
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    TemporaryFolder folder;
    Rendered result;
    result.source = pattern == "stripes"
                        ? makePicture(kWidth, kLines, [](int x, int y) -> uint8_t {
                              // Fine vertical stripes over most of the line.
                              if (x > 20 && x < 170) return (x / (1 + y % 3)) % 2 ? 63 : 0;
                              return 40;
                          })
                        : testPattern(kWidth, kLines);
    writeFaxPicture(result.source, folder.file("picture"));
    EXPECT_EQ(renderWithTorva(folder.file("picture.001"), folder.file("sent.wav"), render), 0);
    result.audio = readAudio(folder.file("sent.wav"));
    return cache.emplace(key, std::move(result)).first->second;
}

ReceiverOptions withWidth(int width) {
    ReceiverOptions options;
    options.model.pixels = width;
    return options;
}

TEST(ReceiverTorva, receives_a_clean_transmission_exactly) {
    const Rendered& sent = rendered({});
    const Reception reception = receiveAudio(sent.audio, withWidth(kWidth));
    ASSERT_EQ(reception.status, ReceptionStatus::received);
    const ReceptionReport& report = reception.report;
    ASSERT_TRUE(report.start && report.stop && report.phasing);
    EXPECT_NEAR(report.start->rate, 200, 2);
    EXPECT_NEAR(report.start->start, 5, 0.2);
    EXPECT_NEAR(report.stop->rate, 300, 3);
    EXPECT_EQ(report.kind, PhasingKind::ours);
    EXPECT_EQ(report.ioc, 0);
    EXPECT_EQ(report.linesPerMinute, 240);
    EXPECT_NEAR(report.clockPpm, 0, 20);
    // torva's divisors put every tone a little above its nominal frequency.
    EXPECT_NEAR(report.tuningOffset, 3, 3);
    EXPECT_EQ(reception.picture.width, kWidth);
    EXPECT_EQ(reception.picture.lines, kLines);
    const Comparison match = compare(reception.picture, sent.source);
    EXPECT_EQ(match.shiftX, 0);
    EXPECT_EQ(match.shiftY, 0);
    EXPECT_LE(match.meanError, 2.0);
    EXPECT_LT(std::abs(match.slant), 0.5);
}

TEST(ReceiverTorva, the_default_width_keeps_the_line_start_in_place) {
    // Without --pixels the picture is read at the default width, 1809 for
    // ours and for IOC 576 (a start tone of 300 Hz) alike, and must lie
    // where it lies at the sender's own width, the left border at the left.
    // torva sends its own phasing in the standard modes too.
    TorvaRender standard;
    standard.aptStart = 300;
    standard.aptStop = 450;
    standard.swing = 800;
    for (auto [render, width] : {std::pair{TorvaRender{}, 1809}, std::pair{standard, 1809}}) {
        const Rendered& sent = rendered(render);
        const Reception reception = receiveAudio(sent.audio);
        ASSERT_EQ(reception.status, ReceptionStatus::received) << render.aptStart;
        ASSERT_EQ(reception.picture.width, width) << render.aptStart;
        EXPECT_EQ(reception.report.kind, PhasingKind::ours) << render.aptStart;
        EXPECT_EQ(reception.picture.lines, kLines) << render.aptStart;
        const ReceivedPicture widened = makePicture(width, kLines, [&, wide = width](int x, int y) {
            return sent.source.levels[size_t(y) * kWidth + size_t(x * kWidth / wide)];
        });
        const Comparison match = compare(reception.picture, widened);
        EXPECT_LE(std::abs(match.shiftX), 1) << render.aptStart;
        EXPECT_EQ(match.shiftY, 0) << render.aptStart;
        EXPECT_LE(match.meanError, 4.0) << render.aptStart;
    }
}

TEST(ReceiverTorva, noise_costs_only_what_it_must) {
    const Rendered& sent = rendered({});
    for (auto [snr, allowed] : {std::pair{20.0, 6.0}, std::pair{10.0, 15.0}}) {
        Audio noisy = sent.audio;
        addNoise(noisy, snr);
        const Reception reception = receiveAudio(noisy, withWidth(kWidth));
        ASSERT_EQ(reception.status, ReceptionStatus::received) << snr;
        EXPECT_EQ(reception.picture.lines, kLines) << snr;
        const Comparison match = compare(reception.picture, sent.source);
        EXPECT_EQ(match.shiftX, 0) << snr;
        EXPECT_EQ(match.shiftY, 0) << snr;
        EXPECT_LE(match.meanError, allowed) << snr;
    }
}

TEST(ReceiverTorva, clock_errors_give_a_straight_picture_and_are_measured) {
    // The same samples declared at a rate 300 ppm off: the receiver's sound
    // card runs that much fast or slow against the sender's.
    TorvaRender render;
    render.rate = 10000;
    const Rendered& sent = rendered(render);
    for (unsigned declared : {10003u, 9997u}) {
        Audio shifted = sent.audio;
        shifted.rate = declared;
        const Reception reception = receiveAudio(shifted, withWidth(kWidth));
        ASSERT_EQ(reception.status, ReceptionStatus::received) << declared;
        EXPECT_NEAR(reception.report.clockPpm, declared > 10000 ? -300 : 300, 30) << declared;
        EXPECT_EQ(reception.picture.lines, kLines);
        const Comparison match = compare(reception.picture, sent.source);
        EXPECT_EQ(match.shiftX, 0) << declared;
        EXPECT_EQ(match.shiftY, 0) << declared;
        EXPECT_LT(std::abs(match.slant), 0.5) << declared;
        EXPECT_LE(match.meanError, 2.0) << declared;
    }
}

TEST(ReceiverTorva, a_mistuned_receiver_is_measured_and_corrected) {
    // A receiver 80 Hz off hears every tone 80 Hz off.
    for (int offset : {80, -80}) {
        TorvaRender render;
        render.white = 2300 + offset;
        const Rendered& sent = rendered(render);
        const Reception reception = receiveAudio(sent.audio, withWidth(kWidth));
        ASSERT_EQ(reception.status, ReceptionStatus::received) << offset;
        EXPECT_NEAR(reception.report.tuningOffset, offset, 6) << offset;
        EXPECT_EQ(reception.picture.lines, kLines);
        const Comparison match = compare(reception.picture, sent.source);
        EXPECT_EQ(match.shiftX, 0);
        EXPECT_LE(match.meanError, 2.0) << offset;
    }
}

TEST(ReceiverTorva, fades_neither_cut_the_start_tone_nor_end_the_picture) {
    const Rendered& sent = rendered({});
    // One second gone inside the start tone (5 s to 10 s), one inside the
    // picture (which starts at 22 s + 25 lines of 0.25 s).
    for (double at : {7.0, 35.0}) {
        Audio faded = sent.audio;
        fade(faded, at, 1.0);
        const Reception reception = receiveAudio(faded, withWidth(kWidth));
        ASSERT_EQ(reception.status, ReceptionStatus::received) << at;
        EXPECT_EQ(reception.picture.lines, kLines) << at;
        const Comparison match = compare(reception.picture, sent.source);
        EXPECT_EQ(match.shiftX, 0) << at;
        EXPECT_EQ(match.shiftY, 0) << at;
    }
}

TEST(ReceiverTorva, fine_stripes_in_the_picture_are_no_apt_tone) {
    const Rendered& sent = rendered({}, "stripes");
    const Reception reception = receiveAudio(sent.audio, withWidth(kWidth));
    ASSERT_EQ(reception.status, ReceptionStatus::received);
    EXPECT_NEAR(reception.report.stop->start, reception.report.pictureStart + (kLines * 0.25) + 5, 0.3);
    EXPECT_EQ(reception.picture.lines, kLines);
    EXPECT_LE(compare(reception.picture, sent.source).meanError, 6.0) << "stripes";
}

}  // namespace
