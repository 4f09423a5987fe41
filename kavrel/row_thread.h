// A RowSink that hands the rows of a ParallelRowSink to threads of their
// own, so that a picture's rows are encoded and written while the next ones
// are decoded, and encoded on several threads when one is not enough.
//
// Rows are copied (or made in place) into a bounded ring and go over in
// batches: waking a sleeping thread costs more than encoding a row. A
// thread takes the next batch of rows once a batch waits (or the end wants
// every row) and prepares them. A thread out of rows naps until the next
// batch should have come, at the pace rows came, before it sleeps until
// woken; the caller wakes a thread only when all of them sleep, and a
// thread that finds a further batch waiting behind its own wakes another.
// Rows are written in the order they came, whichever thread
// prepared them, and no thread waits for its turn to write: the one whose
// batch is next writes it and every batch after it that is ready by then.
// The caller sleeps when the ring is full until half of it is free; nobody
// ever waits awake.
//
// A new pass goes through the ring in row order too: the caller goes on
// handing in the new pass's rows, the threads go on preparing them, and the
// sink's beginPass runs on the thread that writes, after the rows before it
// and before the rows after it, so it sees what it would see without the
// threads. What the caller prints meanwhile through print is held and
// printed after the pass's own messages. A pass that fails ends the rows
// with its result: the rows and messages after it are dropped, and the
// caller learns of it from its next beginPass and from finish. While a pass
// waits in the ring the caller takes no signal, and while it begins the
// thread beginning it takes them in the caller's stead, so a handler that
// removes unfinished files interrupts the thread that creates and removes
// them, as it would without the threads, and never runs beside it. Signals
// stay with the caller's thread otherwise. A pass with nothing queued
// before it begins at once on the caller's thread. Without a thread (none
// wanted, or none can be had) the rows go straight to the sink.
//
// While the rows go, the processors the process may use are shared out:
// each thread keeps to processors of its own, and the caller to the rest,
// the one it is on among them; the caller has its own back when the
// RowThread ends (on the caller's thread). Woken, a thread is otherwise
// often put on the busy processor of the thread that woke it and waits
// there, for milliseconds, while other processors idle: a row thread
// behind the one that woke it, the caller behind the thread writing.
#pragma once

#include <sched.h>
#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "row_sink.h"

// The processors this process may run on.
int usableProcessors();

class RowThread : public RowSink {
public:
    // A ring of another shape, for rows that measured faster so: rows it
    // holds, rounded up to a power of two (so that a row's slot stays its
    // own when the counts wrap around), and rows in one batch, at most half
    // of them.
    struct Ring {
        uint32_t slots;
        uint32_t batch;
    };

    // Rows of at most rowSize bytes for sink, on `threads` threads of their
    // own (0: straight to the sink); fewer when fewer can be had.
    RowThread(ParallelRowSink& sink, size_t rowSize, int threads, Ring ring);
    RowThread(ParallelRowSink& sink, size_t rowSize, int threads)
        : RowThread(sink, rowSize, threads, {kSlots, kBatch}) {}
    // Waits for the rows still queued, as finish does, and for the threads
    // to end.
    ~RowThread() override;
    RowThread(const RowThread&) = delete;
    RowThread& operator=(const RowThread&) = delete;

    // 0, or the failure of a pass begun earlier on a thread; a pass queued
    // behind other rows returns 0 and fails later, if it fails.
    int beginPass(int passState) override;
    void row(std::span<const uint8_t> pixels, int y, int passState) override;
    void print(std::FILE* out, std::string_view text) override;
    // For a caller that makes its rows in place rather than copying them in
    // with row: the room (rowSize bytes) of the next row, the caller's to
    // fill until putRow hands it in as row y, all rowSize bytes of it.
    // Nothing else is to be called between the two.
    std::span<uint8_t> rowRoom();
    void putRow(int y, int passState);
    // Returns once the sink has written every row; everything the sink did
    // is then seen by the caller, and the threads, which no longer touch
    // the sink, end meanwhile. No rows are to come after it.
    void finish();
    // finish, then the rows' result: that of the first pass that failed on
    // a thread, or else result (what the rows' maker ended with).
    int finish(int result);
    // The number of threads the rows go to.
    int threads() const { return static_cast<int>(threads_.size()); }

    // Rows the ring holds, and rows in one batch (batches of 16 to 64 rows
    // measured alike, of 8 slower).
    static constexpr uint32_t kSlots = 128;
    static constexpr uint32_t kBatch = 16;

private:
    struct Slot {
        uint8_t* pixels = nullptr;  // in rows_
        size_t size = 0;
        int y = 0;
        int passState = 0;
        // No row: the pass passState begins here.
        bool beginsPass = false;
        // Made by the thread that first prepares a row here, so that the
        // caller does not touch its memory first; none when there was no
        // memory for it: the row is then written with the sink's row.
        std::unique_ptr<ParallelRowSink::Prepared> prepared;
        // At the first row of a prepared batch not yet being written: that
        // it is, and the count of rows up to its end; under mutex_.
        bool batchPrepared = false;
        uint32_t batchEnd = 0;
    };

    // What the caller printed while a pass waited in the ring: printed once
    // the pass that entry `pass` begins has begun.
    struct HeldText {
        uint32_t pass;
        std::FILE* out;
        std::string text;
    };

    // Hands in the row in the next slot, of size bytes.
    void handInRow(size_t size, int y, int passState);
    void takeRows(ParallelRowSink::Scratch& scratch);
    void prepareRow(ParallelRowSink::Scratch& scratch, Slot& slot);
    // Writes the prepared rows from `from` up to `to`, and begins the passes
    // among them.
    void writeRows(uint32_t from, uint32_t to);
    void beginQueuedPass(const Slot& slot, uint32_t index);
    // The next free slot, once the ring has room; hand it in with handIn.
    Slot& freeSlot();
    void handIn();
    // The caller takes signals again once no pass waits in the ring.
    void takeSignalsOnceBegun();
    // The caller sleeps until `written` rows have been written.
    void waitForWritten(uint32_t written);
    void wakeTakers();
    void wakeUnderMutex(std::condition_variable& wake, bool all);
    void shareOutProcessors();

    ParallelRowSink& sink_;
    const size_t rowSize_;
    const uint32_t slotCount_;
    const uint32_t batch_;
    std::vector<Slot> slots_;
    // The slots' rows, left as they come: every byte of a row is written
    // before it is read.
    std::unique_ptr<uint8_t[]> rows_;
    // rowRoom's room without threads.
    std::vector<uint8_t> unthreadedRow_;
    std::vector<std::unique_ptr<ParallelRowSink::Scratch>> scratch_;
    // Rows handed in, taken by a thread, and written, counted from the start
    // (wrapping around 2^32); the ring holds the rows from written_ to put_.
    // The caller alone moves put_, claimed_ moves under mutex_, written_ by
    // the one thread writing, while writing_ (under mutex_) says so.
    // Each on a cache line of its own: they are moved by different threads,
    // put_ and written_ once per row.
    alignas(64) std::atomic<uint32_t> put_{0};
    alignas(64) std::atomic<uint32_t> claimed_{0};
    alignas(64) std::atomic<uint32_t> written_{0};
    // Set once the threads are to take what is left and end.
    std::atomic<bool> ending_{false};
    bool writing_ = false;
    // The result of the first pass that failed on a thread; 0 while none.
    std::atomic<int> failure_{0};
    // Passes in the ring not yet begun, and the entry of the last one handed
    // in; moved under mutex_ (the count also read without it by the caller).
    std::atomic<uint32_t> passesWaiting_{0};
    uint32_t lastPass_ = 0;
    std::vector<HeldText> held_;  // under mutex_
    // The caller's own: whether it holds its signals back, and its mask
    // from before.
    bool signalsHeld_ = false;
    sigset_t callerSignals_{};
    // The caller's signal mask when the threads started: a thread beginning
    // a pass takes those signals meanwhile.
    sigset_t callerMask_{};
    // A side going to sleep says so under mutex_ before it looks at the
    // counters a last time; the other side, after moving a counter, passes
    // through mutex_ and wakes it only when it sleeps and what it waits
    // for has come, once per sleep.
    alignas(64) std::mutex mutex_;
    std::condition_variable takerWake_;
    std::condition_variable callerWake_;
    std::atomic<int> takersAsleep_{0};
    std::atomic<bool> takerWakeAsked_{false};
    std::atomic<bool> callerSleeps_{false};
    std::atomic<uint32_t> callerWaitsFor_{0};
    std::vector<std::thread> threads_;
    // The caller's processors from before shareOutProcessors, while it
    // keeps to its share of them.
    bool callerConfined_ = false;
    cpu_set_t callerProcessors_{};
};
