/*
 * Passes lines between two threads through a ring of batches: the handedOver_ batches from
 * firstBatch_ on belong to the encoding side, the one after them to the decoding side. Lines are
 * copied and read outside the mutex, which guards only a batch's change of owner. Each line taken
 * needs one release before the next take.
 */
#include "line_queue.h"

#include <algorithm>

LineQueue::LineQueue(size_t width, size_t linesPerBatch, size_t batches)
    : width_(width),
      linesPerBatch_(std::max<size_t>(linesPerBatch, 1)),
      batches_(std::max<size_t>(batches, 1)),
      buffers_(width_ * linesPerBatch_ * batches_),
      batchLines_(batches_) {}

void LineQueue::put(std::span<const uint8_t> line) {
    std::unique_lock lock(mutex_);
    // Only the first line of a batch can wait. With 4 batches, a full ring blocks here until
    // handedOver_ has fallen to 2.
    if (filling_ == 0 && handedOver_ == batches_) {
        decoderWaits_ = true;
        batchFree_.wait(lock, [this] { return handedOver_ <= batches_ / 2; });
        decoderWaits_ = false;
    }
    // The batch after those handed over is the decoding side's own: the
    // encoding side released it and does not read it until it is handed over.
    const size_t batch = (firstBatch_ + handedOver_) % batches_;
    lock.unlock();
    std::copy_n(line.begin(), std::min(line.size(), width_), lineAt(batch, filling_));
    if (++filling_ == linesPerBatch_) handOver();
}

void LineQueue::handOver() {
    std::lock_guard lock(mutex_);
    batchLines_[(firstBatch_ + handedOver_) % batches_] = filling_;
    ++handedOver_;
    filling_ = 0;
    if (encoderWaits_) batchReady_.notify_one();
}

void LineQueue::close() {
    // handOver locks mutex_ itself, so it has to run before the lock below.
    if (filling_ > 0) handOver();
    std::lock_guard lock(mutex_);
    closed_ = true;
    batchReady_.notify_one();
}

std::optional<std::span<const uint8_t>> LineQueue::take() {
    if (!taking_) {
        std::unique_lock lock(mutex_);
        if (handedOver_ == 0 && !closed_) {
            encoderWaits_ = true;
            batchReady_.wait(lock, [this] { return handedOver_ > 0 || closed_; });
            encoderWaits_ = false;
        }
        if (handedOver_ == 0) return std::nullopt;
        taking_ = true;
        taken_ = 0;
    }
    return std::span<const uint8_t>(lineAt(firstBatch_, taken_), width_);
}

void LineQueue::release() {
    // No lock until the batch's last line: its count in batchLines_ stays unchanged while the
    // batch is handed over.
    if (++taken_ < batchLines_[firstBatch_]) return;
    std::lock_guard lock(mutex_);
    firstBatch_ = (firstBatch_ + 1) % batches_;
    --handedOver_;
    taking_ = false;
    if (decoderWaits_ && handedOver_ <= batches_ / 2) batchFree_.notify_one();
}
