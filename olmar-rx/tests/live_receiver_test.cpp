// Live reception fed in sound-card sized pieces: transmissions back to back
// with quiet between them become one picture each.
#include <gtest/gtest.h>

#include <algorithm>

#include "live_receiver.h"
#include "rx_test_support.h"

namespace {

TEST(LiveReceiver, receives_transmissions_back_to_back) {
    TemporaryFolder folder;
    const ReceivedPicture source = testPattern(200, 60);
    writeFaxPicture(source, folder.file("picture"));
    ASSERT_EQ(renderWithTorva(folder.file("picture.001"), folder.file("sent.wav"), {}), 0);
    const Audio sent = readAudio(folder.file("sent.wav"));

    // Quiet (band noise), a transmission, quiet, the same again, quiet.
    Audio stream{sent.rate, {}};
    Audio quiet{sent.rate, std::vector<float>(size_t(sent.rate) * 20, 0.0f)};
    for (int i = 0; i < 2; ++i) {
        stream.samples.insert(stream.samples.end(), quiet.samples.begin(), quiet.samples.end());
        stream.samples.insert(stream.samples.end(), sent.samples.begin(), sent.samples.end());
    }
    stream.samples.insert(stream.samples.end(), quiet.samples.begin(), quiet.samples.end());
    addNoise(stream, 30);

    ReceiverOptions options;
    options.model.pixels = 200;
    std::vector<std::pair<Reception, double>> pictures;
    LiveReceiver live(stream.rate, options, [&](const Reception& r, double at) { pictures.emplace_back(r, at); },
                      nullptr);
    // The preview grows line by line while a picture comes in.
    std::vector<int> previewLines;
    live.setPreview([&](const ReceivedPicture& soFar) { previewLines.push_back(soFar.lines); }, 100);
    for (size_t at = 0; at < stream.samples.size(); at += 1024)
        live.feed(std::span(stream.samples).subspan(at, std::min<size_t>(1024, stream.samples.size() - at)));
    live.finish();

    ASSERT_EQ(pictures.size(), 2u);
    ASSERT_GE(previewLines.size(), 10u);
    EXPECT_TRUE(std::is_sorted(previewLines.begin(), previewLines.begin() + 5));
    EXPECT_GE(*std::max_element(previewLines.begin(), previewLines.end()), 60);
    const double length = double(sent.samples.size()) / sent.rate;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pictures[i].first.status, ReceptionStatus::received) << i;
        EXPECT_EQ(pictures[i].first.picture.lines, 60) << i;
        EXPECT_LE(compare(pictures[i].first.picture, source).meanError, 3.0) << i;
        EXPECT_NEAR(pictures[i].second, 20 * (i + 1) + i * length + 5, 0.5) << i;
    }
}

TEST(LiveReceiver, a_stream_that_ends_inside_a_picture_keeps_what_came) {
    TemporaryFolder folder;
    writeFaxPicture(testPattern(200, 60), folder.file("picture"));
    ASSERT_EQ(renderWithTorva(folder.file("picture.001"), folder.file("sent.wav"), {}), 0);
    Audio sent = readAudio(folder.file("sent.wav"));
    sent.samples.resize(size_t(36 * sent.rate));
    ReceiverOptions options;
    options.model.pixels = 200;
    std::vector<Reception> pictures;
    LiveReceiver live(sent.rate, options, [&](const Reception& r, double) { pictures.push_back(r); }, nullptr);
    live.feed(sent.samples);
    EXPECT_TRUE(live.receiving());
    live.finish();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].status, ReceptionStatus::cutOff);
    EXPECT_GT(pictures[0].picture.lines, 20);
}

TEST(LiveReceiver, starts_on_an_audio_start_tone_too) {
    // The centred-pulse form: APT as plain audio tones.
    WefaxTransmission setup;
    setup.sender = WefaxSender::centredPulse;
    setup.ioc = 288;
    setup.phasingLines = 20;
    const ReceivedPicture source = testPattern(pixelsOfIoc(288), 30);
    Audio stream{setup.rate, std::vector<float>(size_t(setup.rate) * 10, 0.0f)};
    const Audio sent = wefaxSignal(setup, source);
    stream.samples.insert(stream.samples.end(), sent.samples.begin(), sent.samples.end());
    stream.samples.resize(stream.samples.size() + size_t(setup.rate) * 10, 0.0f);
    addNoise(stream, 30);
    std::vector<Reception> pictures;
    LiveReceiver live(stream.rate, {}, [&](const Reception& r, double) { pictures.push_back(r); }, nullptr);
    for (size_t at = 0; at < stream.samples.size(); at += 1024)
        live.feed(std::span(stream.samples).subspan(at, std::min<size_t>(1024, stream.samples.size() - at)));
    live.finish();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].status, ReceptionStatus::received);
    EXPECT_EQ(pictures[0].report.ioc, 288);
    EXPECT_EQ(pictures[0].picture.lines, 30);
    EXPECT_LE(compare(pictures[0].picture, source).meanError, 6.0);
}

}  // namespace
