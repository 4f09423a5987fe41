#include "connection_pool.h"

namespace {

thread_local bool refusingThread = false;
// Connections waiting to be refused; beyond them the listener waits, and
// the system's queue of the listening socket holds the rest.
constexpr size_t kRefusalBacklog = 64;

}  // namespace

ConnectionPool::ConnectionPool(size_t serving, size_t refusing) : servingCount_(serving) {
    for (size_t i = 0; i < serving + refusing; ++i) threads_.emplace_back([this, i, serving] { run(i >= serving); });
}

ConnectionPool::~ConnectionPool() { shutdown(); }

bool ConnectionPool::refusing() { return refusingThread; }

void ConnectionPool::enqueue(std::function<void()> connection) {
    std::unique_lock lock(mutex_);
    if (busy_ < servingCount_) {
        ++busy_;
        serving_.push_back(std::move(connection));
    } else {
        room_.wait(lock, [&] { return refusing_.size() < kRefusalBacklog || shutdown_; });
        refusing_.push_back(std::move(connection));
    }
    work_.notify_all();
}

void ConnectionPool::shutdown() {
    {
        std::lock_guard lock(mutex_);
        if (shutdown_ && threads_.empty()) return;
        shutdown_ = true;
    }
    work_.notify_all();
    room_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
}

void ConnectionPool::run(bool refusing) {
    refusingThread = refusing;
    std::deque<std::function<void()>>& jobs = refusing ? refusing_ : serving_;
    for (;;) {
        std::function<void()> connection;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [&] { return !jobs.empty() || shutdown_; });
            if (jobs.empty()) return;
            connection = std::move(jobs.front());
            jobs.pop_front();
            room_.notify_all();
        }
        // Serves the connection and closes it.
        connection();
        if (!refusing) {
            std::lock_guard lock(mutex_);
            --busy_;
        }
    }
}
