// The page's update messages: base64 of every length, the state's JSON,
// and one update's events in order.
#include <gtest/gtest.h>

#include "update_messages.h"

namespace {

TEST(UpdateMessages, base64_of_every_tail_length) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\xff\x00\x80", 3), "/wCA"}};
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(base64(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())), text) << text;
}

TEST(UpdateMessages, the_state_in_json) {
    LiveState state;
    state.stage = LiveStage::picture;
    state.ioc = 576;
    state.linesPerMinute = 120;
    state.tuningOffset = -12.34;
    state.clockPpm = 1e300 * 1e300;  // not finite: written as 0
    state.width = 1809;
    state.line = 42;
    EXPECT_EQ(stateJson(state),
              "{\"stage\":\"picture\",\"ioc\":576,\"lpm\":120.0,\"tuning\":-12.3,\"ppm\":0.0,\"white\":2300.0,"
              "\"black\":1500.0,\"width\":1809,\"line\":42,\"expected\":0}");
}

TEST(UpdateMessages, an_update_as_events_picture_first) {
    BoardUpdate update;
    update.picture = PictureHeader{7, 3, 0, false};
    update.state = LiveState{};
    update.firstLine = 0;
    update.lineCount = 1;
    update.width = 3;
    update.greys = {0, 128, 255};
    update.gallery = std::vector<GalleryEntry>{{"rx-1", 100, 3, 1, 576, 120, 50, 60}};
    const std::string text = updateEvents(update, 7);
    EXPECT_EQ(text.find("event: picture\ndata: {\"id\":7,\"width\":3,\"lines\":0,\"final\":false}\n\n"), 0u);
    EXPECT_NE(text.find("event: state\ndata: {\"stage\":\"waiting\""), std::string::npos);
    EXPECT_NE(text.find("event: lines\ndata: {\"id\":7,\"first\":0,\"count\":1,\"width\":3,\"greys\":\"AID/\"}\n\n"),
              std::string::npos);
    EXPECT_NE(text.find("event: gallery\ndata: [{\"name\":\"rx-1\",\"time\":100,\"ioc\":576,\"lpm\":120.0,"
                        "\"width\":3,\"lines\":1,\"pngBytes\":50,\"faxBytes\":60}]\n\n"),
              std::string::npos);
    EXPECT_LT(text.find("event: state"), text.find("event: lines"));
}

}  // namespace
