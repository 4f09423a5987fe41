// A RowSink that hands the rows to another sink on a thread of its own, so
// that a picture's rows are encoded and written while the next ones are
// decoded.
//
// Rows are copied into a bounded ring and taken in the order they came.
// Waking a sleeping thread costs more than encoding a row, so they go over
// in batches: the thread sleeps until a batch of rows waits (or a pass or
// the end wants every row), the decoder, when the ring is full, until half
// of it is free again; neither side ever waits awake. A new pass waits
// until every row before it has been taken and then begins on the caller's
// thread, so the sink's beginPass sees what it would see without the thread
// and whatever it prints stays where it was among the caller's own messages.
// Without a thread (none wanted, or none can be started) the rows go
// straight to the sink.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "row_sink.h"

class RowThread : public RowSink {
public:
    // Rows of at most rowSize bytes for sink, on a thread of their own when
    // threaded is true and a thread can be had.
    RowThread(RowSink& sink, size_t rowSize, bool threaded = true);
    // Waits for the rows still queued, as finish does.
    ~RowThread() override;
    RowThread(const RowThread&) = delete;
    RowThread& operator=(const RowThread&) = delete;

    int beginPass(int passState) override;
    void row(std::span<const uint8_t> pixels, int y, int passState) override;
    // Returns once the sink has taken every row and the thread has ended;
    // everything the sink did is then seen by the caller.
    void finish();
    // Whether the rows go over to a thread of their own.
    bool threaded() const { return thread_.joinable(); }

    // Rows the ring holds, and rows a sleeping thread waits for.
    static constexpr uint32_t kSlots = 128;
    static constexpr uint32_t kBatch = 32;

private:
    struct Slot {
        size_t size = 0;
        int y = 0;
        int passState = 0;
    };

    void takeRows();
    // The thread sleeps until rows are there for it to take from taken on;
    // false when it is to end.
    bool waitForRows(uint32_t taken);
    // The caller sleeps until the thread has taken `taken` rows.
    void waitForTaken(uint32_t taken);
    // The caller waits until every row handed in has been taken.
    void waitForAll();
    void wakeTaker();
    uint8_t* slotPixels(uint32_t index) { return pixels_.data() + (index % kSlots) * rowSize_; }

    RowSink& sink_;
    const size_t rowSize_;
    std::vector<uint8_t> pixels_;
    std::vector<Slot> slots_;
    // Rows handed in and rows taken, counted from the start (wrapping
    // around 2^32); the ring holds the rows between them. The caller alone
    // moves put_, the thread alone taken_.
    std::atomic<uint32_t> put_{0};
    std::atomic<uint32_t> taken_{0};
    // Set while the caller waits for every row; ending_ once the thread is
    // to take what is left and end.
    std::atomic<bool> everyRow_{false};
    std::atomic<bool> ending_{false};
    // A side going to sleep says so (and the caller what it waits for)
    // under mutex_ before it looks at the counters a last time; the other
    // side, after moving a counter, wakes it under mutex_ only when it
    // sleeps and what it waits for has come, once per sleep.
    std::mutex mutex_;
    std::condition_variable takerWake_;
    std::condition_variable callerWake_;
    std::atomic<bool> takerSleeps_{false};
    std::atomic<bool> callerSleeps_{false};
    std::atomic<uint32_t> callerWaitsFor_{0};
    std::thread thread_;
};
