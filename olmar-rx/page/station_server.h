// The station page's server: the page, its updates as Server-Sent Events,
// the gallery's files, read-only, on one address and port. A thread of its
// own turns the board's audio into the tuning strip's spectrum (only while
// someone watches) and lists the folder again after a picture was written.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "station_board.h"

// A few dozen clients at most: each has a thread while connected.
constexpr size_t kMaxConnections = 32;
// Event streams stay open; a few connections are always left for the files.
constexpr int kMaxEventClients = 24;

namespace httplib {
class Server;
}

class StationServer {
public:
    // folder: the output folder the board lists.
    StationServer(StationBoard& board, const std::string& folder);
    ~StationServer();
    StationServer(const StationServer&) = delete;
    StationServer& operator=(const StationServer&) = delete;

    // Listens on address:port (port 0: any free one) and serves until stop.
    // 0, or -1 with a one-line reason.
    int start(const std::string& address, int port, std::string& error);
    int port() const { return port_; }
    void stop();

private:
    void watch();
    std::string readListedFile(const std::string& name, bool& found) const;

    StationBoard& board_;
    int folder_ = -1;  // the output folder, opened once: files are opened inside it only
    std::unique_ptr<httplib::Server> http_;
    int port_ = 0;
    std::thread listener_, watcher_;
    std::atomic<int> eventClients_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};
