// Decoded lines on their way from the thread that reads and decodes the fax
// picture file to the GIF encoder: a small ring of line buffers, filled in
// line order by one thread and taken in the same order by the other. Lines
// travel in batches of several, so that the threads meet only once per
// batch, not once per line; and a side that has to wait sleeps until the
// other has done much (the decoding side until half the batches are free
// again), so that a thread is woken rarely.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

class LineQueue {
public:
    // Reserves room for batches batches of linesPerBatch lines of width
    // pixel values each (throws std::bad_alloc).
    LineQueue(size_t width, size_t linesPerBatch, size_t batches);

    // Decoding side: copies line into the batch being filled, waiting first
    // until a batch is free, and hands the batch over when it is full.
    void put(std::span<const uint8_t> line);
    // Decoding side: hands over what is filled; no further line follows.
    void close();

    // Encoding side: the next line, waiting until it is there; nothing once
    // the queue is closed and every line put has been taken. The line stays
    // valid until release.
    std::optional<std::span<const uint8_t>> take();
    // Encoding side: done with the line take gave.
    void release();

private:
    uint8_t* lineAt(size_t batch, size_t index) {
        return buffers_.data() + (batch * linesPerBatch_ + index) * width_;
    }
    void handOver();  // decoding side, the batch being filled

    const size_t width_;
    const size_t linesPerBatch_;
    const size_t batches_;
    std::vector<uint8_t> buffers_;     // batch after batch, line after line
    std::vector<size_t> batchLines_;   // lines in each handed-over batch

    // Shared, under mutex_.
    size_t handedOver_ = 0;  // batches handed over and not yet released
    size_t firstBatch_ = 0;  // the batch the encoding side takes from
    bool closed_ = false;
    bool decoderWaits_ = false;
    bool encoderWaits_ = false;
    std::mutex mutex_;
    std::condition_variable batchFree_;
    std::condition_variable batchReady_;

    // Decoding side only.
    size_t filling_ = 0;  // lines in the batch being filled
    // Encoding side only.
    bool taking_ = false;  // holds batch firstBatch_
    size_t taken_ = 0;     // its lines released so far
};
