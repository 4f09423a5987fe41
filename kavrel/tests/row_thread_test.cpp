// The hand-over of rows to threads of their own: order, passes and the
// messages among them, the end, failures, and the one-thread way.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "row_thread.h"

namespace {

// Text printed to a file in memory.
class PrintedText {
public:
    PrintedText() : file_(open_memstream(&text_, &size_)) {}
    ~PrintedText() {
        if (file_) std::fclose(file_);
        std::free(text_);
    }
    PrintedText(const PrintedText&) = delete;
    PrintedText& operator=(const PrintedText&) = delete;
    std::FILE* file() const { return file_; }
    std::string text() {
        std::fflush(file_);
        return std::string(text_, size_);
    }

private:
    char* text_ = nullptr;
    size_t size_ = 0;
    std::FILE* file_;
};

// Writes down everything it is given, in the order given, and on which
// thread; prints a line for every pass it begins, as the pass files do;
// fails the pass it is told to, says so when the row it is told to could
// not be written, and has memory for only so many prepared rows when told.
struct Recorder : ParallelRowSink {
    std::FILE* messages = nullptr;
    int failingPass = -1;
    int failingRow = -1;
    bool writeFailed = false;
    std::atomic<int> preparedRoomsLeft{-1};  // -1: as many as wanted
    std::vector<std::string> events;
    std::vector<std::thread::id> writeThreads;
    std::vector<std::thread::id> passThreads;

    struct Copy : Prepared {
        std::string pixels;
    };
    std::unique_ptr<Scratch> newScratch() override { return std::make_unique<Scratch>(); }
    std::unique_ptr<Prepared> newPrepared() override {
        int left = preparedRoomsLeft.load();
        do {
            if (left == 0) throw std::bad_alloc();
        } while (left > 0 && !preparedRoomsLeft.compare_exchange_weak(left, left - 1));
        return std::make_unique<Copy>();
    }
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
        std::fprintf(messages, "\npass %d\n", passState);
        return passState == failingPass ? -1 : 0;
    }
    void take(const std::string& pixels, int y, int passState) {
        events.push_back("row " + std::to_string(y) + " pass " + std::to_string(passState) + " " + pixels);
        writeThreads.push_back(std::this_thread::get_id());
        if (y == failingRow) writeFailed = true;
    }
};

// How the rows' maker ends: after every pass, or with its data ending
// right after it began pass endsAfterPass (before that pass's first row).
constexpr int kDataEnded = 42;

constexpr size_t kRowSize = 16;

// How rows are handed to a RowThread: copied in with row, or made in the
// room of the ring's next row (rowRoom, putRow), which a row then fills.
enum class Handing { copied, inPlace };

// The rows of every pass of a picture of height rows, each row's bytes
// telling its y, through sink, and a mark printed now and then among them
// (two at the start of a pass, some within); stops at a failing pass as the
// decoder does. The maker's result, or the sink's once the rows are done.
int handRows(RowSink& sink, std::FILE* messages, int height, int endsAfterPass, Handing handing = Handing::copied) {
    auto* const rows = dynamic_cast<RowThread*>(&sink);
    for (int pass = 1; pass <= 4; ++pass) {
        if (int begun = sink.beginPass(pass); begun != 0) return begun;
        sink.print(messages, "*");
        if (pass == endsAfterPass) return kDataEnded;
        sink.print(messages, "+");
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
            if (y % 37 == 3) sink.print(messages, std::to_string(y));
        }
    }
    return 0;
}

struct Handed {
    int result;
    std::vector<std::string> events;
    std::string messages;
};

// What the sink sees when the rows go to it directly.
Handed directly(int height, int failingPass, int endsAfterPass, Handing handing) {
    PrintedText messages;
    Recorder direct;
    direct.messages = messages.file();
    direct.failingPass = failingPass;
    const int result = handRows(direct, messages.file(), height, endsAfterPass, handing);
    return {result, direct.events, messages.text()};
}

sigset_t callersSignals() {
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return mask;
}

TEST(RowThread, hands_rows_passes_and_messages_over_in_order_and_ends_with_the_first_failure) {
    constexpr int kRing = static_cast<int>(RowThread::kSlots);
    struct Case {
        int height;
        int failingPass;
        int endsAfterPass;
    };
    const Case cases[] = {
        // Below one batch; passes shorter than the ring, so that several
        // wait in it at once; around the ring's size; several rings, so that
        // the ring wraps across pass boundaries.
        {1, -1, -1},
        {5, -1, -1},
        {40, -1, -1},
        {kRing * 4 - 1, -1, -1},
        {kRing * 9 + 3, -1, -1},
        // A pass that cannot begin while rows wait before it (and, at 40
        // rows, passes after it): nothing after it is written or printed.
        {40, 3, -1},
        {kRing * 9 + 3, 2, -1},
        {kRing * 9 + 3, 4, -1},
        // Data that end just after a pass began: it still begins, after the
        // rows before it.
        {kRing * 4 - 1, -1, 3},
        {kRing * 4 - 1, 4, 4},
    };
    // The usual ring, a large one made in place, one too small for its
    // batch (which then is half the ring, rounded up to 8), and one with
    // memory for the prepared rows of only part of its slots.
    const struct {
        RowThread::Ring ring;
        Handing handing;
        int preparedRooms = -1;
    } ways[] = {{{RowThread::kSlots, RowThread::kBatch}, Handing::copied},
                {{RowThread::kSlots, RowThread::kBatch}, Handing::inPlace},
                {{512, 64}, Handing::inPlace},
                {{6, 5}, Handing::copied},
                {{RowThread::kSlots, RowThread::kBatch}, Handing::inPlace, 37}};
    const sigset_t before = callersSignals();
    for (const Case& c : cases) {
        for (int threads : {0, 1, 3}) {
            for (const auto& way : ways) {
                SCOPED_TRACE(testing::Message() << c.height << " rows, pass " << c.failingPass
                                                << " failing, ending after " << c.endsAfterPass << ", " << threads
                                                << " threads, ring of "
                                                << way.ring.slots << " in batches of " << way.ring.batch
                                                << (way.handing == Handing::inPlace ? ", made in place" : "")
                                                << ", prepared rooms " << way.preparedRooms);
                PrintedText messages;
                Recorder recorder;
                recorder.messages = messages.file();
                recorder.failingPass = c.failingPass;
                recorder.preparedRoomsLeft = way.preparedRooms;
                RowThread rows(recorder, kRowSize, threads, way.ring);
                EXPECT_EQ(rows.threads(), threads);
                const int result = rows.finish(handRows(rows, messages.file(), c.height, c.endsAfterPass, way.handing));
                const Handed expected = directly(c.height, c.failingPass, c.endsAfterPass, way.handing);
                EXPECT_EQ(result, expected.result);
                EXPECT_EQ(recorder.events, expected.events);
                EXPECT_EQ(messages.text(), expected.messages);
                // The first pass has nothing before it and begins at once where
                // the caller is. Rows are written where the threads are, or
                // where the caller is without them.
                EXPECT_EQ(recorder.passThreads.front(), std::this_thread::get_id());
                for (std::thread::id id : recorder.writeThreads)
                    EXPECT_EQ(id == std::this_thread::get_id(), threads == 0);
                // Signals held back while passes waited are taken again.
                if (way.preparedRooms >= 0 && threads > 0 && c.height > 300) {
                    EXPECT_EQ(recorder.preparedRoomsLeft.load(), 0);
                }
                const sigset_t after = callersSignals();
                for (int signal = 1; signal < NSIG; ++signal)
                    EXPECT_EQ(sigismember(&after, signal), sigismember(&before, signal)) << signal;
            }
        }
    }
}

TEST(RowThread, a_row_that_could_not_be_written_is_seen_once_the_rows_are_finished) {
    Recorder recorder;
    PrintedText messages;
    recorder.messages = messages.file();
    recorder.failingRow = 401;
    RowThread rows(recorder, kRowSize, 2);
    EXPECT_EQ(rows.finish(handRows(rows, messages.file(), 1000, -1)), 0);
    EXPECT_TRUE(recorder.writeFailed);
}

TEST(RowThread, shares_the_rows_left_at_the_end_among_its_threads) {
    // Fewer rows than a batch, so none is taken before the end; each
    // thread that prepares a row waits there until all three have one (or
    // gives up after long: the test then fails instead of hanging).
    struct Meeting : Recorder {
        std::mutex mutex;
        std::condition_variable met;
        std::set<std::thread::id> preparing;
        bool gaveUp = false;
        void prepare(Scratch& scratch, std::span<const uint8_t> pixels, Prepared& row) override {
            {
                std::unique_lock lock(mutex);
                preparing.insert(std::this_thread::get_id());
                met.notify_all();
                if (!gaveUp && !met.wait_for(lock, std::chrono::seconds(10), [&] { return preparing.size() == 3; }))
                    gaveUp = true;
            }
            Recorder::prepare(scratch, pixels, row);
        }
    };
    Meeting meeting;
    PrintedText messages;
    meeting.messages = messages.file();
    RowThread rows(meeting, kRowSize, 3);
    ASSERT_EQ(rows.threads(), 3);
    ASSERT_EQ(rows.beginPass(0), 0);
    std::vector<std::string> expected = {"pass 0"};
    for (int y = 0; y < 12; ++y) {
        rows.row({reinterpret_cast<const uint8_t*>("abc"), 3}, y, 0);
        expected.push_back("row " + std::to_string(y) + " pass 0 abc");
    }
    rows.finish();
    EXPECT_EQ(meeting.preparing.size(), 3u);
    EXPECT_EQ(meeting.events, expected);
}

cpu_set_t ownProcessors() {
    cpu_set_t processors;
    CPU_ZERO(&processors);
    sched_getaffinity(0, sizeof processors, &processors);
    return processors;
}

bool shareProcessors(const cpu_set_t& one, const cpu_set_t& other) {
    cpu_set_t both;
    CPU_AND(&both, &one, &other);
    return CPU_COUNT(&both) != 0;
}

TEST(RowThread, shares_the_processors_out_while_the_rows_go_and_gives_the_caller_its_own_back) {
    const int processors = usableProcessors();
    if (processors < 2) GTEST_SKIP() << "one processor: nothing to share out";
    // Writes down the processors each thread that prepares a row may use.
    struct Placed : Recorder {
        std::mutex mutex;
        std::map<std::thread::id, cpu_set_t> processors;
        void prepare(Scratch& scratch, std::span<const uint8_t> pixels, Prepared& row) override {
            {
                std::lock_guard lock(mutex);
                processors.emplace(std::this_thread::get_id(), ownProcessors());
            }
            Recorder::prepare(scratch, pixels, row);
        }
    };
    Placed placed;
    PrintedText messages;
    placed.messages = messages.file();
    const cpu_set_t before = ownProcessors();
    cpu_set_t during;
    {
        RowThread rows(placed, kRowSize, std::min(processors - 1, 2));
        during = ownProcessors();
        EXPECT_EQ(rows.finish(handRows(rows, messages.file(), 2000, -1)), 0);
    }
    const cpu_set_t after = ownProcessors();
    EXPECT_TRUE(CPU_EQUAL(&before, &after));
    EXPECT_NE(CPU_COUNT(&during), 0);
    ASSERT_FALSE(placed.processors.empty());
    cpu_set_t all = during;
    for (auto one = placed.processors.begin(); one != placed.processors.end(); ++one) {
        EXPECT_FALSE(shareProcessors(one->second, during));
        for (auto other = std::next(one); other != placed.processors.end(); ++other)
            EXPECT_FALSE(shareProcessors(one->second, other->second));
        CPU_OR(&all, &all, &one->second);
    }
    // Nothing outside what the process may use.
    cpu_set_t within;
    CPU_AND(&within, &all, &before);
    EXPECT_TRUE(CPU_EQUAL(&within, &all));
}

TEST(RowThread, ends_with_the_rows_still_queued_when_it_goes) {
    Recorder recorder;
    PrintedText messages;
    recorder.messages = messages.file();
    {
        RowThread rows(recorder, kRowSize, 2);
        ASSERT_EQ(rows.beginPass(0), 0);
        for (int y = 0; y < 3; ++y) rows.row({reinterpret_cast<const uint8_t*>("abc"), 3}, y, 0);
    }
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"pass 0", "row 0 pass 0 abc", "row 1 pass 0 abc",
                                                         "row 2 pass 0 abc"}));
}

}  // namespace
