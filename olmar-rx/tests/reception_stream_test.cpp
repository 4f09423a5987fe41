// A long recording through the reception stream: transmissions minutes
// apart in band noise, fed in the pieces a file is read in. Every picture
// comes out whole and in order, and what the stream holds stays within a
// window and one transmission, however long the recording.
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

TEST(ReceptionStream, receives_every_transmission_of_a_long_recording_in_bounded_memory) {
    FaxSignalSetup setup;
    setup.form = SenderForm::torva;
    setup.ioc = 288;
    const int width = pixelsOfIoc(setup.ioc);
    constexpr int kTransmissions = 3, kLines = 120;
    constexpr double kApart = 360;  // seconds of noise between transmissions
    FaxRecording recording;
    recording.audio.rate = setup.rate;
    for (int n = 0; n < kTransmissions; ++n) {
        if (n > 0) appendQuiet(recording, kApart);
        appendTransmission(recording, setup, chart(n % 2 == 0 ? ChartKind::framed : ChartKind::grid, width, kLines));
    }
    addNoise(recording.audio, 20, 5);

    std::vector<Reception> received;
    ReceptionStream stream(setup.rate, {}, [&](Reception&& reception) { received.push_back(std::move(reception)); });
    const std::span<const float> audio(recording.audio.samples);
    size_t mostHeld = 0;
    for (size_t at = 0; at < audio.size(); at += 4096) {
        stream.push(audio.subspan(at, std::min<size_t>(4096, audio.size() - at)));
        mostHeld = std::max(mostHeld, stream.held());
    }
    EXPECT_EQ(stream.finish().status, ReceptionStatus::received);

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
    // A window and a transmission, not the whole recording.
    const double seconds = double(audio.size()) / setup.rate, heldSeconds = double(mostHeld) / setup.rate;
    std::printf("held at most %.0f s of a %.0f s recording\n", heldSeconds, seconds);
    EXPECT_LT(heldSeconds, 400);
}

}  // namespace
