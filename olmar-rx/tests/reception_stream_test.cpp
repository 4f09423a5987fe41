// A long recording through the reception stream: transmissions minutes
// apart in band noise, fed in the pieces a file is read in. Every picture
// comes out whole and in order, and what the stream holds stays within a
// window, however long the recording and its transmissions; a sender that
// stops without a stop tone gives its picture cut when the carrier ends.
#include <gtest/gtest.h>

#include <algorithm>

#include "fax_signal_generator.h"
#include "reception_stream.h"
#include "test_charts.h"
#include "weather_fax_modes.h"

namespace {

// Silence appended to the recording, noise once the noise is added.
void appendQuiet(FaxRecording& recording, double seconds) {
    recording.audio.samples.resize(recording.audio.samples.size() + size_t(seconds * recording.audio.rate), 0.0f);
}

struct Streamed {
    std::vector<Reception> received;
    Reception last;
    double mostHeldSeconds = 0;
};

// Through the stream in the pieces a file is read in.
Streamed stream(const Audio& audio) {
    Streamed out;
    ReceptionStream stream(audio.rate, {}, [&](Reception&& reception) { out.received.push_back(std::move(reception)); });
    const std::span<const float> samples(audio.samples);
    for (size_t at = 0; at < samples.size(); at += 4096) {
        stream.push(samples.subspan(at, std::min<size_t>(4096, samples.size() - at)));
        out.mostHeldSeconds = std::max(out.mostHeldSeconds, stream.heldSeconds());
    }
    out.last = stream.finish();
    std::printf("held at most %.0f s of a %.0f s recording\n", out.mostHeldSeconds,
                double(samples.size()) / audio.rate);
    return out;
}

FaxSignalSetup shortCharts() {
    FaxSignalSetup setup;
    setup.form = SenderForm::torva;
    setup.ioc = 288;
    return setup;
}

constexpr int kLines = 120;

TEST(ReceptionStream, receives_every_transmission_of_a_long_recording_in_bounded_memory) {
    const FaxSignalSetup setup = shortCharts();
    const int width = pixelsOfIoc(setup.ioc);
    constexpr int kTransmissions = 3;
    constexpr double kApart = 360;  // seconds of noise between transmissions
    FaxRecording recording;
    recording.audio.rate = setup.rate;
    for (int n = 0; n < kTransmissions; ++n) {
        if (n > 0) appendQuiet(recording, kApart);
        appendTransmission(recording, setup, chart(n % 2 == 0 ? ChartKind::framed : ChartKind::grid, width, kLines));
    }
    addNoise(recording.audio, 20, 5);

    const Streamed streamed = stream(recording.audio);
    const std::vector<Reception>& received = streamed.received;
    EXPECT_EQ(streamed.last.status, ReceptionStatus::received);
    ASSERT_EQ(received.size(), size_t(kTransmissions));
    for (int n = 0; n < kTransmissions; ++n) {
        const Reception& reception = received[size_t(n)];
        const SentPicture& sent = recording.pictures[size_t(n)];
        EXPECT_EQ(reception.status, ReceptionStatus::received) << "transmission " << n + 1;
        EXPECT_NEAR(reception.picture.lines, kLines, 2) << "transmission " << n + 1;
        EXPECT_NEAR(reception.report.pictureStart, sent.firstLineStart, sent.linePeriod / 100)
            << "transmission " << n + 1;
        const Comparison c = compare(reception.picture, sent.expected);
        EXPECT_LT(c.meanError, 12) << "transmission " << n + 1;
        EXPECT_EQ(c.shiftX, 0) << "transmission " << n + 1;
    }
    // A window, not the whole recording.
    EXPECT_LT(streamed.mostHeldSeconds, 200);
}

TEST(ReceptionStream, a_transmission_whose_carrier_ends_without_a_stop_tone_is_received_cut_and_the_next_one_found) {
    const FaxSignalSetup setup = shortCharts();
    const int width = pixelsOfIoc(setup.ioc);
    FaxRecording recording;
    recording.audio.rate = setup.rate;
    // Eight minutes of picture, longer than a window.
    appendTransmission(recording, setup, chart(ChartKind::framed, width, 8 * kLines));
    // The sender stops at 3/4 of the picture; hours of silence could follow.
    recording.audio.samples.resize(size_t(timeInPicture(recording.pictures[0], 0.75) * setup.rate));
    appendQuiet(recording, 600);
    appendTransmission(recording, setup, chart(ChartKind::grid, width, kLines));

    const Streamed streamed = stream(recording.audio);
    ASSERT_EQ(streamed.received.size(), 2u);
    EXPECT_EQ(streamed.received[0].status, ReceptionStatus::cutOff);
    EXPECT_GE(streamed.received[0].picture.lines, 6 * kLines);
    // It ends within a look of the carrier's end, not with the next start tone.
    EXPECT_LT(streamed.received[0].picture.lines, 7 * kLines);
    EXPECT_FALSE(streamed.received[0].report.cutByNextStart);
    // The lines before the cut read as sent.
    const auto firstLines = [](ReceivedPicture picture, int lines) {
        picture.lines = lines;
        picture.levels.resize(size_t(lines) * size_t(picture.width));
        return picture;
    };
    const Comparison c = compare(firstLines(streamed.received[0].picture, 6 * kLines),
                                 firstLines(recording.pictures[0].expected, 6 * kLines));
    EXPECT_LT(c.meanError, 12);
    EXPECT_EQ(c.shiftX, 0);
    EXPECT_EQ(streamed.received[1].status, ReceptionStatus::received);
    EXPECT_NEAR(streamed.received[1].picture.lines, kLines, 2);
    // The picture was read as it came: far less than its six minutes held.
    EXPECT_LT(streamed.mostHeldSeconds, 200);
}

}  // namespace
