#include "row_thread.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <exception>

namespace {
// Whether a count of rows has reached target; both count from the start
// and may have wrapped around 2^32.
bool reached(uint32_t count, uint32_t target) { return static_cast<int32_t>(count - target) >= 0; }
}  // namespace

RowThread::RowThread(RowSink& sink, size_t rowSize, bool threaded) : sink_(sink), rowSize_(rowSize) {
    if (!threaded) return;
    // Signals stay with the caller's thread, as without this one: the
    // handlers that remove unfinished files run where they always ran.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    try {
        pixels_.resize(rowSize * kSlots);
        slots_.resize(kSlots);
        thread_ = std::thread([this] { takeRows(); });
    } catch (const std::exception&) {
        // No memory or no thread: the rows go straight to the sink.
        pixels_ = {};
        slots_ = {};
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

RowThread::~RowThread() { finish(); }

void RowThread::finish() {
    if (!thread_.joinable()) return;
    ending_.store(true);
    if (takerSleeps_.exchange(false)) wakeTaker();
    thread_.join();
}

int RowThread::beginPass(int passState) {
    if (thread_.joinable()) waitForAll();
    return sink_.beginPass(passState);
}

void RowThread::row(std::span<const uint8_t> pixels, int y, int passState) {
    if (!thread_.joinable()) {
        sink_.row(pixels, y, passState);
        return;
    }
    const uint32_t put = put_.load(std::memory_order_relaxed);
    if (put - taken_.load() == kSlots) waitForTaken(put - kSlots / 2);
    const size_t size = std::min(pixels.size(), rowSize_);
    std::copy_n(pixels.data(), size, slotPixels(put));
    slots_[put % kSlots] = Slot{size, y, passState};
    put_.store(put + 1);
    if (put + 1 - taken_.load() >= kBatch && takerSleeps_.exchange(false)) wakeTaker();
}

void RowThread::wakeTaker() {
    std::lock_guard lock(mutex_);
    takerWake_.notify_one();
}

void RowThread::waitForTaken(uint32_t taken) {
    if (reached(taken_.load(), taken)) return;
    std::unique_lock lock(mutex_);
    callerWaitsFor_.store(taken);
    callerSleeps_.store(true);
    callerWake_.wait(lock, [&] { return reached(taken_.load(), taken); });
    callerSleeps_.store(false);
}

void RowThread::waitForAll() {
    const uint32_t put = put_.load(std::memory_order_relaxed);
    if (taken_.load() == put) return;
    everyRow_.store(true);
    if (takerSleeps_.exchange(false)) wakeTaker();
    waitForTaken(put);
    everyRow_.store(false);
}

bool RowThread::waitForRows(uint32_t taken) {
    // Each of these stays true once it is: the caller may wake the thread
    // once, whenever it sees one come true.
    const auto ready = [&] {
        const uint32_t waiting = put_.load() - taken;
        return waiting >= kBatch || (waiting != 0 && everyRow_.load()) || ending_.load();
    };
    if (!ready()) {
        std::unique_lock lock(mutex_);
        takerSleeps_.store(true);
        takerWake_.wait(lock, ready);
        takerSleeps_.store(false);
    }
    // The end is asked for after the last row is handed in: once it is
    // seen, put_ holds every row.
    if (ending_.load()) return put_.load() != taken;
    return true;
}

void RowThread::takeRows() {
    uint32_t taken = 0;
    while (waitForRows(taken)) {
        for (const uint32_t put = put_.load(); taken != put; ++taken) {
            const Slot& slot = slots_[taken % kSlots];
            sink_.row({slotPixels(taken), slot.size}, slot.y, slot.passState);
            taken_.store(taken + 1);
            if (callerSleeps_.load() && reached(taken + 1, callerWaitsFor_.load()) && callerSleeps_.exchange(false)) {
                std::lock_guard lock(mutex_);
                callerWake_.notify_one();
            }
        }
    }
}
