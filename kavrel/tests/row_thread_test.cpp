// The hand-over of rows to threads of their own: order, passes, the end,
// failures, and the one-thread way.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "row_thread.h"

namespace {

// Writes down everything it is given, in the order given, and on which
// thread; fails the pass it is told to, and says so when the row it is told
// to could not be written.
struct Recorder : ParallelRowSink {
    int failingPass = -1;
    int failingRow = -1;
    bool writeFailed = false;
    std::vector<std::string> events;
    std::vector<std::thread::id> writeThreads;
    std::vector<std::thread::id> passThreads;

    struct Copy : Prepared {
        std::string pixels;
    };
    std::unique_ptr<Scratch> newScratch() override { return std::make_unique<Scratch>(); }
    std::unique_ptr<Prepared> newPrepared() override { return std::make_unique<Copy>(); }
    void prepare(Scratch&, std::span<const uint8_t> pixels, Prepared& row) override {
        static_cast<Copy&>(row).pixels.assign(pixels.begin(), pixels.end());
    }
    void write(Prepared& row, int y, int passState) override { take(static_cast<Copy&>(row).pixels, y, passState); }
    void row(std::span<const uint8_t> pixels, int y, int passState) override {
        take(std::string(pixels.begin(), pixels.end()), y, passState);
    }
    int beginPass(int passState) override {
        events.push_back("pass " + std::to_string(passState));
        passThreads.push_back(std::this_thread::get_id());
        return passState == failingPass ? -1 : 0;
    }
    void take(const std::string& pixels, int y, int passState) {
        events.push_back("row " + std::to_string(y) + " pass " + std::to_string(passState) + " " + pixels);
        writeThreads.push_back(std::this_thread::get_id());
        if (y == failingRow) writeFailed = true;
    }
};

constexpr size_t kRowSize = 16;

// How rows are handed to a RowThread: copied in with row, or made in the
// room of the ring's next row (rowRoom, putRow), which a row then fills.
enum class Handing { copied, inPlace };

// The rows of every pass of a picture of height rows, each row's bytes
// telling its y, through sink; stops at a failing pass as the decoder does.
int handRows(RowSink& sink, int height, Handing handing = Handing::copied) {
    auto* const rows = dynamic_cast<RowThread*>(&sink);
    for (int pass = 1; pass <= 4; ++pass) {
        if (int begun = sink.beginPass(pass); begun != 0) return begun;
        for (int y = pass - 1; y < height; y += 4) {
            std::string pixels = "y" + std::to_string(y) + std::string(static_cast<size_t>(y % 7), '.');
            if (handing == Handing::inPlace) pixels.resize(kRowSize, ' ');
            if (handing == Handing::inPlace && rows != nullptr) {
                const std::span<uint8_t> room = rows->rowRoom();
                EXPECT_EQ(room.size(), kRowSize);
                std::copy(pixels.begin(), pixels.end(), room.begin());
                rows->putRow(y, pass);
            } else {
                sink.row({reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size()}, y, pass);
            }
        }
    }
    return 0;
}

// What the sink sees when the rows go to it directly.
std::vector<std::string> directEvents(int height, int failingPass, Handing handing = Handing::copied) {
    Recorder direct;
    direct.failingPass = failingPass;
    handRows(direct, height, handing);
    return direct.events;
}

TEST(RowThread, hands_every_row_over_in_order_and_begins_each_pass_after_the_rows_before_it) {
    // The usual ring, a large one made in place, and one too small for
    // its batch (which then is half the ring, rounded up to 8).
    const struct {
        RowThread::Ring ring;
        Handing handing;
    } ways[] = {{{RowThread::kSlots, RowThread::kBatch}, Handing::copied},
                {{RowThread::kSlots, RowThread::kBatch}, Handing::inPlace},
                {{512, 64}, Handing::inPlace},
                {{6, 5}, Handing::copied}};
    // Heights below one batch, around the ring's size and several rings.
    for (int height : {1, 5, static_cast<int>(RowThread::kSlots) * 4 - 1, static_cast<int>(RowThread::kSlots) * 9 + 3}) {
        for (int threads : {0, 1, 3}) {
            for (const auto& way : ways) {
                SCOPED_TRACE(testing::Message() << height << " rows, " << threads << " threads, ring of "
                                                << way.ring.slots << " in batches of " << way.ring.batch
                                                << (way.handing == Handing::inPlace ? ", made in place" : ""));
                Recorder recorder;
                RowThread rows(recorder, kRowSize, threads, way.ring);
                EXPECT_EQ(rows.threads(), threads);
                EXPECT_EQ(handRows(rows, height, way.handing), 0);
                rows.finish();
                EXPECT_EQ(recorder.events, directEvents(height, -1, way.handing));
                // Passes begin where the caller is; rows are written where the
                // threads are, or where the caller is without them.
                for (std::thread::id id : recorder.passThreads) EXPECT_EQ(id, std::this_thread::get_id());
                for (std::thread::id id : recorder.writeThreads)
                    EXPECT_EQ(id == std::this_thread::get_id(), threads == 0);
            }
        }
    }
}

TEST(RowThread, failures_come_back_to_the_caller) {
    // A pass that cannot begin, after the rows before it; a row that could
    // not be written, seen once the rows are finished.
    Recorder recorder;
    recorder.failingPass = 3;
    recorder.failingRow = 401;
    RowThread rows(recorder, kRowSize, 2);
    EXPECT_EQ(handRows(rows, 1000), -1);
    rows.finish();
    EXPECT_EQ(recorder.events, directEvents(1000, 3));
    EXPECT_EQ(recorder.events.back(), "pass 3");
    EXPECT_TRUE(recorder.writeFailed);
}

TEST(RowThread, ends_with_the_rows_still_queued_when_it_goes) {
    Recorder recorder;
    {
        RowThread rows(recorder, kRowSize, 2);
        ASSERT_EQ(rows.beginPass(0), 0);
        for (int y = 0; y < 3; ++y) rows.row({reinterpret_cast<const uint8_t*>("abc"), 3}, y, 0);
    }
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"pass 0", "row 0 pass 0 abc", "row 1 pass 0 abc",
                                                         "row 2 pass 0 abc"}));
}

}  // namespace
