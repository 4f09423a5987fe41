#include "row_thread.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <exception>

namespace {
using Clock = std::chrono::steady_clock;

// A thread waiting for a batch naps at most this long before it sleeps
// until woken.
constexpr Clock::duration kLongestNap = std::chrono::milliseconds(1);

// The rows left at the end are shared among the threads in batches of at
// least this many.
constexpr uint32_t kSmallestLastBatch = 4;

// Whether a count of rows has reached target; both count from the start
// and may have wrapped around 2^32.
bool reached(uint32_t count, uint32_t target) { return static_cast<int32_t>(count - target) >= 0; }

// Share k of the processors in allowed but here, dealt out in turn to
// `takers` takers.
cpu_set_t dealtShare(const cpu_set_t& allowed, int here, size_t takers, size_t k) {
    cpu_set_t share;
    CPU_ZERO(&share);
    size_t next = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (cpu != here && CPU_ISSET(cpu, &allowed) && next++ % takers == k) CPU_SET(cpu, &share);
    return share;
}
}  // namespace

int usableProcessors() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
    return CPU_COUNT(&allowed);
}

void RowThread::shareOutProcessors() {
    cpu_set_t allowed;
    const int here = sched_getcpu();
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || here < 0 || here >= CPU_SETSIZE ||
        !CPU_ISSET(here, &allowed) || CPU_COUNT(&allowed) < 2)
        return;
    // Dealt out in turn to the threads and the caller, whose share holds
    // the processor it is on; with fewer processors than takers, the
    // threads only keep off the caller's.
    const size_t takers = threads_.size() + 1;
    const bool dealt = static_cast<size_t>(CPU_COUNT(&allowed)) >= takers;
    const size_t shares = dealt ? takers : 1;
    // Only a hint: where it cannot be had, the threads run where they may.
    for (size_t k = 0; k < threads_.size(); ++k) {
        const cpu_set_t share = dealtShare(allowed, here, shares, k % shares);
        pthread_setaffinity_np(threads_[k].native_handle(), sizeof share, &share);
    }
    if (!dealt) return;
    cpu_set_t callers = dealtShare(allowed, here, takers, takers - 1);
    CPU_SET(here, &callers);
    callerProcessors_ = allowed;
    callerConfined_ = pthread_setaffinity_np(pthread_self(), sizeof callers, &callers) == 0;
}

RowThread::RowThread(ParallelRowSink& sink, size_t rowSize, int threads, Ring ring)
    : sink_(sink),
      rowSize_(rowSize),
      slotCount_(std::bit_ceil(std::max(ring.slots, uint32_t{2}))),
      batch_(std::clamp(ring.batch, uint32_t{1}, slotCount_ / 2)) {
    if (threads <= 0) return;
    try {
        threads_.reserve(static_cast<size_t>(threads));
        slots_.resize(slotCount_);
        // Each row on cache lines of its own: the caller writes a row while
        // threads read its neighbours.
        const size_t stride = (rowSize + 63) / 64 * 64;
        rows_ = std::make_unique_for_overwrite<uint8_t[]>(stride * slotCount_);
        for (uint32_t index = 0; index < slotCount_; ++index) slots_[index].pixels = rows_.get() + stride * index;
        for (int k = 0; k < threads; ++k) scratch_.push_back(sink.newScratch());
    } catch (const std::exception&) {
        // No memory for the ring: the rows go straight to the sink.
        slots_.clear();
        rows_.reset();
        scratch_.clear();
        return;
    }
    // Signals stay with the caller's thread, as without these: the handlers
    // that remove unfinished files run where they always ran.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &callerMask_);
    for (auto& scratch : scratch_) {
        try {
            threads_.emplace_back([this, &scratch] { takeRows(*scratch); });
        } catch (const std::exception&) {
            break;  // as many threads as could be had
        }
    }
    pthread_sigmask(SIG_SETMASK, &callerMask_, nullptr);
    shareOutProcessors();
}

RowThread::~RowThread() {
    finish();
    for (std::thread& thread : threads_) thread.join();
    if (callerConfined_) pthread_setaffinity_np(pthread_self(), sizeof callerProcessors_, &callerProcessors_);
}

void RowThread::finish() {
    if (threads_.empty()) return;
    if (!ending_.exchange(true)) wakeTakers();
    waitForWritten(put_.load(std::memory_order_relaxed));
    takeSignalsOnceBegun();
}

int RowThread::finish(int result) {
    finish();
    const int failed = failure_.load();
    return failed != 0 ? failed : result;
}

int RowThread::beginPass(int passState) {
    if (threads_.empty()) return sink_.beginPass(passState);
    if (signalsHeld_) takeSignalsOnceBegun();
    // A failure is stored before the rows after it count as written: looked
    // at after them, it is seen.
    const bool nothingQueued = written_.load() == put_.load(std::memory_order_relaxed);
    if (const int failed = failure_.load(); failed != 0) return failed;
    if (nothingQueued) return sink_.beginPass(passState);
    // Held back before the pass can begin on a thread, and taken again
    // once it has begun.
    if (!signalsHeld_) {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &callerSignals_);
        signalsHeld_ = true;
    }
    Slot& slot = freeSlot();
    slot.beginsPass = true;
    slot.passState = passState;
    slot.size = 0;
    {
        std::lock_guard lock(mutex_);
        lastPass_ = put_.load(std::memory_order_relaxed);
        passesWaiting_.fetch_add(1);
    }
    handIn();
    return 0;
}

void RowThread::row(std::span<const uint8_t> pixels, int y, int passState) {
    if (threads_.empty()) {
        sink_.row(pixels, y, passState);
        return;
    }
    const std::span<uint8_t> room = rowRoom();
    const size_t size = std::min(pixels.size(), room.size());
    std::copy_n(pixels.data(), size, room.data());
    handInRow(size, y, passState);
}

std::span<uint8_t> RowThread::rowRoom() {
    if (threads_.empty()) {
        unthreadedRow_.resize(rowSize_);
        return unthreadedRow_;
    }
    return {freeSlot().pixels, rowSize_};
}

void RowThread::putRow(int y, int passState) {
    if (threads_.empty()) sink_.row(unthreadedRow_, y, passState);
    else handInRow(rowSize_, y, passState);
}

void RowThread::handInRow(size_t size, int y, int passState) {
    if (signalsHeld_) takeSignalsOnceBegun();
    // The rows after a pass that failed are dropped, as they would never
    // have been decoded.
    if (failure_.load(std::memory_order_relaxed) != 0) return;
    // The slot rowRoom gave: the ring had room then, and has.
    Slot& slot = freeSlot();
    slot.beginsPass = false;
    slot.size = size;
    slot.y = y;
    slot.passState = passState;
    handIn();
}

void RowThread::print(std::FILE* out, std::string_view text) {
    if (!threads_.empty()) {
        std::lock_guard lock(mutex_);
        // After a pass that failed nothing more is printed.
        if (failure_.load() != 0) return;
        if (passesWaiting_.load() != 0) {
            if (held_.empty() || held_.back().pass != lastPass_ || held_.back().out != out)
                held_.push_back({lastPass_, out, std::string()});
            held_.back().text.append(text);
            return;
        }
    }
    RowSink::print(out, text);
}

void RowThread::takeSignalsOnceBegun() {
    if (!signalsHeld_ || passesWaiting_.load() != 0) return;
    signalsHeld_ = false;
    pthread_sigmask(SIG_SETMASK, &callerSignals_, nullptr);
}

RowThread::Slot& RowThread::freeSlot() {
    const uint32_t put = put_.load(std::memory_order_relaxed);
    if (put - written_.load() == slotCount_) {
        // Every thread awake before the caller sleeps: a full ring is
        // always worked on.
        wakeTakers();
        waitForWritten(put - slotCount_ / 2);
    }
    return slots_[put % slotCount_];
}

void RowThread::handIn() {
    const uint32_t put = put_.load(std::memory_order_relaxed);
    // A release store: a locked exchange here would wait, once per row,
    // until every byte of the row had reached the ring's memory. Only once
    // a batch waits may a thread have to be woken; then the count of
    // sleepers is read with a read-modify-write, which sees the latest
    // count: a thread that counts itself in after that has the new put_
    // when it looks a last time before it sleeps.
    put_.store(put + 1, std::memory_order_release);
    if (put + 1 - claimed_.load(std::memory_order_relaxed) < batch_) return;
    if (takersAsleep_.fetch_add(0) == threads() && !takerWakeAsked_.exchange(true))
        wakeUnderMutex(takerWake_, false);
}

// Passing through the mutex orders the wake after the sleeper's last look
// at the counters, which it takes under the mutex; waking outside it lets
// the woken thread take the mutex at once instead of sleeping on it again.
void RowThread::wakeUnderMutex(std::condition_variable& wake, bool all) {
    { std::lock_guard lock(mutex_); }
    if (all) wake.notify_all();
    else wake.notify_one();
}

void RowThread::wakeTakers() { wakeUnderMutex(takerWake_, true); }

void RowThread::waitForWritten(uint32_t written) {
    if (reached(written_.load(), written)) return;
    std::unique_lock lock(mutex_);
    callerWaitsFor_.store(written);
    callerSleeps_.store(true);
    callerWake_.wait(lock, [&] { return reached(written_.load(), written); });
    callerSleeps_.store(false);
}

void RowThread::takeRows(ParallelRowSink::Scratch& scratch) {
    // Each of these stays true once it is, while the thread waits.
    const auto ready = [&] {
        // The end is asked for after the last row is handed in: once it is
        // seen, put_ holds every row.
        const bool ending = ending_.load();
        return put_.load() - claimed_.load() >= batch_ || ending;
    };
    // When this thread took its last batch, and how many rows had come.
    Clock::time_point claimedAt = Clock::now();
    uint32_t putAtClaim = put_.load();
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!ready()) {
            // It naps until the next batch should be there at the pace rows
            // came since its last one, instead of sleeping until woken: a
            // wake would cost the caller as much as making a few rows.
            if (const uint32_t came = put_.load() - putAtClaim; came != 0) {
                const Clock::duration perRow = (Clock::now() - claimedAt) / came;
                const uint32_t missing = batch_ - std::min(batch_, put_.load() - claimed_.load());
                takerWake_.wait_for(lock, std::min(perRow * missing, kLongestNap), ready);
            }
        }
        if (!ready()) {
            // A wake asked for earlier has been had: this sleep may be woken.
            takerWakeAsked_.store(false);
            takersAsleep_.fetch_add(1);
            takerWake_.wait(lock, ready);
            takersAsleep_.fetch_sub(1);
            takerWakeAsked_.store(false);
        }
        const uint32_t start = claimed_.load();
        const uint32_t waiting = put_.load() - start;
        uint32_t take = std::min(waiting, batch_);
        // At the end no further rows come: the last ones go to every thread
        // at once instead of to one while the others have none.
        if (ending_.load()) {
            const auto takers = static_cast<uint32_t>(threads_.size());
            take = std::min(take, std::max(kSmallestLastBatch, (waiting + takers - 1) / takers));
        }
        const uint32_t end = start + take;
        if (start == end) return;  // the end, and nothing left
        claimed_.store(end);
        claimedAt = Clock::now();
        putAtClaim = put_.load();
        // A further batch waits already: the threads awake fall behind, so
        // one more is woken (the caller wakes one only when all sleep).
        const bool behind = putAtClaim - end >= batch_;
        lock.unlock();
        if (behind && takersAsleep_.load() > 0 && !takerWakeAsked_.exchange(true)) wakeUnderMutex(takerWake_, false);

        for (uint32_t index = start; index != end; ++index) prepareRow(scratch, slots_[index % slotCount_]);

        lock.lock();
        slots_[start % slotCount_].batchPrepared = true;
        slots_[start % slotCount_].batchEnd = end;
        // Whoever is writing, or the thread whose batch is next, writes
        // every batch that is ready: no thread waits for its turn.
        if (writing_ || written_.load() != start) continue;
        writing_ = true;
        for (uint32_t from = start; slots_[from % slotCount_].batchPrepared; from = written_.load()) {
            slots_[from % slotCount_].batchPrepared = false;
            const uint32_t to = slots_[from % slotCount_].batchEnd;
            lock.unlock();
            writeRows(from, to);
            lock.lock();
        }
        writing_ = false;
    }
}

void RowThread::prepareRow(ParallelRowSink::Scratch& scratch, Slot& slot) {
    if (slot.beginsPass) return;
    if (!slot.prepared) {
        try {
            slot.prepared = sink_.newPrepared();
        } catch (const std::exception&) {
            return;  // written with the sink's row instead
        }
    }
    sink_.prepare(scratch, {slot.pixels, slot.size}, *slot.prepared);
}

void RowThread::writeRows(uint32_t from, uint32_t to) {
    for (uint32_t index = from; index != to; ++index) {
        Slot& slot = slots_[index % slotCount_];
        if (slot.beginsPass) {
            beginQueuedPass(slot, index);
        } else if (failure_.load(std::memory_order_relaxed) == 0) {
            // A slot that had no memory for its prepared planes goes through
            // the sink's row.
            if (slot.prepared) sink_.write(*slot.prepared, slot.y, slot.passState);
            else sink_.row({slot.pixels, slot.size}, slot.y, slot.passState);
        }
        written_.store(index + 1);
        if (callerSleeps_.load() && reached(index + 1, callerWaitsFor_.load()) && callerSleeps_.exchange(false))
            wakeUnderMutex(callerWake_, false);
    }
}

void RowThread::beginQueuedPass(const Slot& slot, uint32_t index) {
    // Once a pass has failed, no later one begins. While it begins, this
    // thread takes the signals the caller took, and the caller none: a
    // handler that removes unfinished files interrupts the thread that
    // creates and removes them, as it would without the threads, and never
    // runs beside it.
    int begun = 0;
    if (failure_.load(std::memory_order_relaxed) == 0) {
        sigset_t rowSignals;
        pthread_sigmask(SIG_SETMASK, &callerMask_, &rowSignals);
        begun = sink_.beginPass(slot.passState);
        pthread_sigmask(SIG_SETMASK, &rowSignals, nullptr);
    }
    std::lock_guard lock(mutex_);
    if (begun != 0) failure_.store(begun);
    if (failure_.load() != 0) {
        held_.clear();  // printed after the failure: never printed
    } else {
        // What the caller printed after handing this pass in, the first
        // held. Printed under the mutex, so the caller's later text, which
        // takes it, comes after.
        auto after = held_.begin();
        for (; after != held_.end() && after->pass == index; ++after) RowSink::print(after->out, after->text);
        held_.erase(held_.begin(), after);
    }
    passesWaiting_.fetch_sub(1);
}
