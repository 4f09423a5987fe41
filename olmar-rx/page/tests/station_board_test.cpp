// The board between the receiver and the clients: a new client gets the
// whole picture so far, a client that fell behind gets the latest state and
// the lines it missed in bounded batches, the written picture replaces the
// lines read live, and what is held stays bounded.
#include <gtest/gtest.h>

#include "page_test_support.h"
#include "picture_output.h"
#include "station_board.h"
#include "temporary_folder.h"

namespace {

using namespace std::chrono_literals;

LiveState startTone(int width) {
    LiveState state;
    state.stage = LiveStage::startTone;
    state.width = width;
    return state;
}

void feedLines(StationBoard& board, int from, int count, int width) {
    std::vector<uint8_t> levels(static_cast<size_t>(width));
    for (int y = from; y < from + count; ++y) {
        std::fill(levels.begin(), levels.end(), uint8_t(y % 64));
        board.line(y, levels);
    }
}

TEST(StationBoard, a_new_client_gets_everything_then_only_news) {
    TemporaryFolder folder;
    StationBoard board(folder.path());
    board.state(startTone(4));
    feedLines(board, 0, 3, 4);
    BoardCursor cursor;
    BoardUpdate update;
    ASSERT_TRUE(board.nextUpdate(cursor, update, 0ms));
    ASSERT_TRUE(update.state && update.picture && update.gallery);
    EXPECT_EQ(update.state->stage, LiveStage::startTone);
    EXPECT_EQ(update.lineCount, 3);
    EXPECT_EQ(update.greys, std::vector<uint8_t>({0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8}));  // PNG greys of 0, 1, 2
    EXPECT_FALSE(board.nextUpdate(cursor, update, 10ms));

    // Many states while the client was away: only the last one.
    for (int i = 1; i <= 5; ++i) {
        LiveState picture = startTone(4);
        picture.stage = LiveStage::picture;
        picture.line = i;
        board.state(picture);
    }
    feedLines(board, 3, 2, 4);
    ASSERT_TRUE(board.nextUpdate(cursor, update, 0ms));
    EXPECT_EQ(update.state->line, 5);
    EXPECT_FALSE(update.picture);
    EXPECT_EQ(update.firstLine, 3);
    EXPECT_EQ(update.lineCount, 2);
}

TEST(StationBoard, lines_out_of_order_or_of_another_width_are_not_shown) {
    TemporaryFolder folder;
    StationBoard board(folder.path());
    board.state(startTone(4));
    feedLines(board, 1, 1, 4);  // line 0 never came
    const std::vector<uint8_t> wide(5, 1);
    board.line(0, wide);
    BoardCursor cursor;
    BoardUpdate update;
    ASSERT_TRUE(board.nextUpdate(cursor, update, 0ms));
    EXPECT_EQ(update.lineCount, 0);
}

TEST(StationBoard, a_client_far_behind_catches_up_in_bounded_pieces) {
    TemporaryFolder folder;
    StationBoard board(folder.path());
    const int width = 1809;
    board.state(startTone(width));
    feedLines(board, 0, kBoardMaxLines + 100, width);  // more than is ever held
    BoardCursor cursor;
    BoardUpdate update;
    int lines = 0, updates = 0;
    while (board.nextUpdate(cursor, update, 0ms)) {
        EXPECT_LE(update.greys.size(), kUpdateBytes);
        EXPECT_EQ(update.firstLine, lines);
        lines += update.lineCount;
        ++updates;
    }
    EXPECT_EQ(lines, kBoardMaxLines);
    EXPECT_GT(updates, 10);
}

TEST(StationBoard, the_written_picture_replaces_the_live_lines) {
    TemporaryFolder folder;
    StationBoard board(folder.path());
    board.state(startTone(10));
    feedLines(board, 0, 4, 10);
    BoardCursor cursor;
    BoardUpdate update;
    ASSERT_TRUE(board.nextUpdate(cursor, update, 0ms));
    const ReceivedPicture picture = writeReceivedPair(folder.path(), "rx-1", 10, 6);
    board.written(picture, {folder.file("rx-1.001"), folder.file("rx-1.png"), 10, 6, 576, 120, true});
    EXPECT_TRUE(board.galleryStale());
    board.rescanGallery();
    ASSERT_TRUE(board.nextUpdate(cursor, update, 0ms));
    ASSERT_TRUE(update.picture);
    EXPECT_TRUE(update.picture->final);
    EXPECT_EQ(update.firstLine, 0);
    EXPECT_EQ(update.lineCount, 6);
    for (size_t i = 0; i < picture.levels.size(); ++i) EXPECT_EQ(update.greys[i], pngGrey(picture.levels[i])) << i;
    ASSERT_TRUE(update.gallery);
    ASSERT_EQ(update.gallery->size(), 1u);
    EXPECT_EQ((*update.gallery)[0].name, "rx-1");
    EXPECT_EQ((*update.gallery)[0].linesPerMinute, 120);
    // Listing an unchanged folder again is no news.
    board.rescanGallery();
    EXPECT_FALSE(board.nextUpdate(cursor, update, 0ms));
    // Late live lines of the written picture change nothing.
    feedLines(board, 6, 1, 10);
    EXPECT_FALSE(board.nextUpdate(cursor, update, 0ms));
}

TEST(StationBoard, the_recent_audio_in_order_and_closing_wakes_waiting_clients) {
    TemporaryFolder folder;
    StationBoard board(folder.path());
    std::vector<float> samples;
    unsigned rate = 0;
    EXPECT_FALSE(board.recentAudio(samples, rate, 4));
    std::vector<float> audio(40000);
    for (size_t i = 0; i < audio.size(); ++i) audio[i] = float(i);
    board.audio(std::span(audio).first(30000), 11025);
    board.audio(std::span(audio).subspan(30000), 11025);
    ASSERT_TRUE(board.recentAudio(samples, rate, 4));
    EXPECT_EQ(rate, 11025u);
    EXPECT_EQ(samples, std::vector<float>({39996, 39997, 39998, 39999}));

    BoardCursor cursor;
    BoardUpdate update;
    board.nextUpdate(cursor, update, 0ms);
    std::thread closer([&] {
        std::this_thread::sleep_for(50ms);
        board.close();
    });
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(board.nextUpdate(cursor, update, 10s));
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    closer.join();
}

}  // namespace
