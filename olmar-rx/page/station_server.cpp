#include "station_server.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "connection_pool.h"
#include "page_routes.h"
#include "update_messages.h"

namespace {

constexpr auto kKeepAlive = std::chrono::seconds(15);      // a comment on a quiet event stream
constexpr auto kSpectrumEvery = std::chrono::milliseconds(200);
// Pairs put into the folder by others show up this often while someone watches.
constexpr auto kListEvery = std::chrono::seconds(30);
// As many refusing threads: a connection that sends nothing holds one until
// the read times out, and the answer to the next must not wait for it.
constexpr size_t kRefusingThreads = kMaxConnections;
// A client that takes no data for this long is dropped: its thread is freed.
constexpr time_t kWriteTimeout = 5;
constexpr off_t kLargestFile = 256 << 20;

// The security headers of every answer: nothing from elsewhere, no framing.
void secure(httplib::Response& res) {
    res.set_header("Content-Security-Policy",
                   "default-src 'self'; img-src 'self' blob: data:; style-src 'self'; frame-ancestors 'none'");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");
}

}  // namespace

StationServer::StationServer(StationBoard& board, const std::string& folder)
    : board_(board), http_(std::make_unique<httplib::Server>()) {
    folder_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    http_->new_task_queue = [] { return new ConnectionPool(kMaxConnections, kRefusingThreads); };
    http_->set_keep_alive_timeout(2);
    http_->set_read_timeout(5, 0);
    http_->set_write_timeout(kWriteTimeout, 0);
    http_->set_payload_max_length(0);
    const auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        secure(res);
        PageAnswer answer = answerRequest(req.method, req.path, board_.gallery());
        res.status = answer.status;
        if (answer.kind == AnswerKind::file) {
            bool found = false;
            std::string body = readListedFile(answer.fileName, found);
            if (!found) {
                res.status = 404;
                res.set_header("Connection", "close");
                res.set_content("not found\n", "text/plain");
                return;
            }
            if (answer.attachment) res.set_header("Content-Disposition", "attachment; filename=\"" + answer.fileName + "\"");
            res.set_header("Cache-Control", "no-cache");
            res.set_content(std::move(body), answer.contentType.c_str());
            return;
        }
        if (answer.kind == AnswerKind::events) {
            if (eventClients_.fetch_add(1) >= kMaxEventClients) {
                --eventClients_;
                res.status = 503;
                res.set_header("Retry-After", "10");
                res.set_content("too many clients: try again later\n", "text/plain");
                return;
            }
            wake_.notify_all();
            res.set_header("Cache-Control", "no-store");
            auto cursor = std::make_shared<BoardCursor>();
            res.set_chunked_content_provider(
                "text/event-stream",
                [this, cursor](size_t offset, httplib::DataSink& sink) {
                    BoardUpdate update;
                    const bool news = board_.nextUpdate(*cursor, update, kKeepAlive);
                    if (board_.closed()) {
                        sink.done();
                        return true;
                    }
                    std::string text = offset == 0 ? "retry: 2000\n\n" : "";
                    text += news ? updateEvents(update, cursor->picture) : ": quiet\n\n";
                    return sink.write(text.data(), text.size());
                },
                [this](bool) { --eventClients_; });
            return;
        }
        if (answer.status == 405) res.set_header("Allow", "GET, HEAD");
        // After an error the connection ends: a body not read is no next request.
        if (answer.status >= 400) res.set_header("Connection", "close");
        res.set_header("Cache-Control", "no-cache");
        res.set_content(std::move(answer.body), answer.contentType.c_str());
    };
    // Every request is answered here, before the library's own routing
    // (patterns matched by std::regex, which recurses along a long path).
    http_->set_pre_routing_handler([handle](const httplib::Request& req, httplib::Response& res) {
        if (ConnectionPool::refusing()) {
            res.status = 503;
            res.set_header("Connection", "close");
            res.set_header("Retry-After", "10");
            res.set_content("too many clients: try again later\n", "text/plain");
        } else {
            handle(req, res);
        }
        return httplib::Server::HandlerResponse::Handled;
    });
}

StationServer::~StationServer() {
    stop();
    if (folder_ >= 0) ::close(folder_);
}

std::string StationServer::readListedFile(const std::string& name, bool& found) const {
    found = false;
    std::string body;
    // Opened inside the folder by its listed name; a link is not followed.
    const int fd = folder_ < 0 ? -1 : ::openat(folder_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return body;
    struct stat status{};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kLargestFile) {
        body.resize(size_t(status.st_size));
        size_t got = 0;
        while (got < body.size()) {
            const ssize_t n = ::read(fd, body.data() + got, body.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
        }
        body.resize(got);
        found = got == size_t(status.st_size);
    }
    ::close(fd);
    return body;
}

int StationServer::start(const std::string& address, int port, std::string& error) {
    if (folder_ < 0) {
        error = "the output folder cannot be opened";
        return -1;
    }
    const bool bound = port == 0 ? (port_ = http_->bind_to_any_port(address)) > 0 : http_->bind_to_port(address, port);
    if (!bound) {
        error = "the station page cannot listen on " + address + ":" + std::to_string(port) +
                " (in use, or not an address of this machine)";
        return -1;
    }
    if (port != 0) port_ = port;
    // The page's threads (and the connections' threads the listener starts)
    // leave Ctrl-C and the end signals to the receiving thread, whose read
    // of a stream they interrupt.
    sigset_t ending, previous;
    sigemptyset(&ending);
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&ending, number);
    pthread_sigmask(SIG_BLOCK, &ending, &previous);
    listener_ = std::thread([this] { http_->listen_after_bind(); });
    watcher_ = std::thread([this] { watch(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return 0;
}

void StationServer::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    wake_.notify_all();
    board_.close();
    http_->stop();
    if (listener_.joinable()) listener_.join();
    if (watcher_.joinable()) watcher_.join();
}

void StationServer::watch() {
    std::unique_ptr<BandSpectrum> spectrum;
    std::vector<float> samples;
    auto listed = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, kSpectrumEvery, [&] { return stopping_; });
        if (stopping_) break;
        lock.unlock();
        const auto now = std::chrono::steady_clock::now();
        if (board_.galleryStale() || (eventClients_ > 0 && now - listed > kListEvery)) {
            board_.rescanGallery();
            listed = now;
        }
        unsigned rate = 0;
        if (eventClients_ > 0 && board_.recentAudio(samples, rate, spectrum ? spectrum->size() : BandSpectrum::sizeFor(48000))) {
            if (!spectrum || spectrum->rate() != rate) spectrum = std::make_unique<BandSpectrum>(rate, BandSpectrum::sizeFor(rate));
            board_.publishSpectrum(spectrum->frame(samples));
        }
        lock.lock();
    }
}
