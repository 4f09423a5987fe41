// The page's connections, each on a thread of its own: at most `serving`
// are served at once; a connection beyond them is answered at once by one
// of the refusing threads (a 503 "too many clients"), so that a crowd of
// clients is turned away cleanly instead of waiting in a queue that grows.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ConnectionPool final : public httplib::TaskQueue {
public:
    ConnectionPool(size_t serving, size_t refusing);
    ~ConnectionPool() override;
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    void enqueue(std::function<void()> connection) override;
    void shutdown() override;

    // True on a thread that refuses the connections it is given.
    static bool refusing();

private:
    void run(bool refusing);

    std::mutex mutex_;
    std::condition_variable work_, room_;
    std::deque<std::function<void()>> serving_, refusing_;
    // Connections being served or handed to a serving thread: counted from
    // the hand-over to the connection's end, not by the threads that wait,
    // so that a thread not yet (or not again) waiting is no reason to refuse.
    size_t servingCount_, busy_ = 0;
    bool shutdown_ = false;
    std::vector<std::thread> threads_;
};
