// The station page's server on a port of this machine: the page and the
// listed files; hostile and malformed requests each refused with an error;
// clients beyond the limit refused with 503; a client that never reads
// holds nothing up.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "file_bytes.h"
#include "page_test_support.h"
#include "station_server.h"
#include "temporary_folder.h"

namespace {

using namespace std::chrono_literals;

std::string get(const std::string& path) { return "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"; }

std::string bodyOf(const std::string& response) {
    const size_t at = response.find("\r\n\r\n");
    return at == std::string::npos ? "" : response.substr(at + 4);
}

class StationServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeReceivedPair(folder.path(), "rx-1", 64, 20);
        writeReceivedPair(outside.path(), "secret", 8, 8);
        ::symlink(outside.file("secret.png").c_str(), folder.file("linked.png").c_str());
        ::symlink(outside.file("secret.001").c_str(), folder.file("linked.001").c_str());
        board = std::make_unique<StationBoard>(folder.path());
        server = std::make_unique<StationServer>(*board, folder.path());
        std::string error;
        ASSERT_EQ(server->start("127.0.0.1", 0, error), 0) << error;
        port = server->port();
    }
    void TearDown() override { server->stop(); }

    TemporaryFolder folder, outside;
    std::unique_ptr<StationBoard> board;
    std::unique_ptr<StationServer> server;
    int port = 0;
};

TEST_F(StationServerTest, serves_the_page_and_the_listed_files) {
    const std::string page = httpExchange(port, get("/"));
    EXPECT_EQ(statusOf(page), 200);
    EXPECT_NE(page.find("Content-Security-Policy: default-src 'self'"), std::string::npos);
    EXPECT_NE(bodyOf(page).find("<canvas id=\"chart\""), std::string::npos);
    const std::vector<uint8_t> png = readBytes(folder.file("rx-1.png"));
    const std::string file = httpExchange(port, get("/files/rx-1.png"));
    EXPECT_EQ(statusOf(file), 200);
    EXPECT_EQ(bodyOf(file), std::string(png.begin(), png.end()));
    const std::string fax = httpExchange(port, get("/files/rx-1.001"));
    EXPECT_NE(fax.find("Content-Disposition: attachment; filename=\"rx-1.001\""), std::string::npos);
    EXPECT_NE(httpExchange(port, get("/gallery.json")).find("\"name\":\"rx-1\""), std::string::npos);
    const std::string head = httpExchange(port, "HEAD /files/rx-1.png HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(statusOf(head), 200);
    EXPECT_EQ(bodyOf(head), "");
}

TEST_F(StationServerTest, hostile_and_malformed_requests_are_each_refused) {
    const std::string longPath(20000, 'a');
    const std::string longHeader(20000, 'b');
    const std::pair<std::string, int> cases[] = {
        {get("/files/../../../etc/passwd"), 404},
        {get("/files/%2e%2e%2f%2e%2e%2fetc%2fpasswd"), 404},
        {get("/files/..%2Frx-1.png"), 404},
        {get("/files/%2Fetc%2Fpasswd"), 404},
        {get("/files//etc/passwd"), 404},
        {get("/etc/passwd"), 404},
        {get("/files/linked.png"), 404},
        {get("/files/linked.001"), 404},
        {get("/files/rx-1.png%00.txt"), 404},
        {get("/files/rx-1.PNG"), 404},
        {get("/files/rx-1"), 404},
        {get("/files/"), 404},
        {get("/%2e%2e/%2e%2e/etc/passwd"), 404},
        {get("http://elsewhere/files/rx-1.png"), 404},
        // Only reading: refused before any body is read.
        {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello", 405},
        {"PUT /files/rx-1.png HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nConnection: close\r\n\r\nx", 405},
        {"DELETE /files/rx-1.png HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 405},
        {"POST /events HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", 405},
        {"BREW / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 400},
        {"garbage\r\n\r\n", 400},
        {"GET\r\n\r\n", 400},
        {"GET /" + longPath + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 414},
        {"GET /" + std::string(8000, 'a') + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404},
        {"GET /files/" + std::string(8000, '%') + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404},
        {"OPTIONS * HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 405},
        {"GET / HTTP/1.1\r\nHost: x\r\nX-Long: " + longHeader + "\r\nConnection: close\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999\r\nConnection: close\r\n\r\n", 405},
        {"POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\nzz\r\n", 405},
    };
    for (const auto& [request, status] : cases) {
        const std::string response = httpExchange(port, request);
        EXPECT_EQ(statusOf(response), status) << request.substr(0, 80);
        EXPECT_EQ(bodyOf(response).find("PNG"), std::string::npos) << request.substr(0, 80);
    }
    // And the server goes on serving.
    EXPECT_EQ(statusOf(httpExchange(port, get("/"))), 200);
}

TEST_F(StationServerTest, a_file_replaced_by_a_link_after_listing_is_not_followed) {
    ::unlink(folder.file("rx-1.png").c_str());
    ::symlink(outside.file("secret.png").c_str(), folder.file("rx-1.png").c_str());
    // The board still lists rx-1 (it lists again only after a picture).
    EXPECT_EQ(statusOf(httpExchange(port, get("/files/rx-1.png"))), 404);
}

TEST_F(StationServerTest, clients_beyond_the_limit_are_refused_with_503) {
    std::vector<int> streams;
    for (int i = 0; i < kMaxEventClients; ++i) {
        const int fd = connectTo(port);
        const std::string request = get("/events");
        ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
        streams.push_back(fd);
    }
    // Each stream has begun (its headers came) before the next is counted.
    for (int fd : streams) {
        char buffer[16];
        ASSERT_GT(::recv(fd, buffer, sizeof buffer, 0), 0);
    }
    const std::string refused = httpExchange(port, get("/events"));
    EXPECT_EQ(statusOf(refused), 503);
    EXPECT_EQ(statusOf(httpExchange(port, get("/"))), 200);  // the page itself still comes

    // Connections that send half a request and wait fill the rest.
    std::vector<int> idle;
    for (size_t i = 0; i < kMaxConnections; ++i) {
        idle.push_back(connectTo(port));
        ::send(idle.back(), "GET / HTTP/1.1\r\nHost: x\r\n", 25, MSG_NOSIGNAL);
    }
    std::this_thread::sleep_for(200ms);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(statusOf(httpExchange(port, get("/"))), 503);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);  // refused at once, not queued
    for (int fd : idle) ::close(fd);
    for (int fd : streams) ::close(fd);
    // The threads come free as the connections close.
    int status = 0;
    for (int i = 0; i < 50 && status != 200; ++i) {
        std::this_thread::sleep_for(100ms);
        status = statusOf(httpExchange(port, get("/")));
    }
    EXPECT_EQ(status, 200);
}

TEST_F(StationServerTest, a_client_that_never_reads_holds_up_neither_the_receiver_nor_other_clients) {
    const int stalled = connectTo(port);
    const std::string request = get("/events");
    ASSERT_EQ(::send(stalled, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
    int small = 4096;
    ::setsockopt(stalled, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);

    // A reading client counts the lines it is sent.
    std::atomic<int> linesSeen{0};
    const int reader = connectTo(port);
    ASSERT_EQ(::send(reader, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
    std::thread reading([&] {
        std::string text;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(reader, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            text.append(buffer, size_t(n));
            for (size_t at; (at = text.find("\"count\":")) != std::string::npos; text.erase(0, at + 8))
                linesSeen += std::atoi(text.c_str() + at + 8);
            if (text.size() > 16) text.erase(0, text.size() - 16);
        }
    });

    const int width = 1809, lines = 4000;  // far more than the stalled client's socket holds
    LiveState start;
    start.stage = LiveStage::startTone;
    start.width = width;
    const auto before = std::chrono::steady_clock::now();
    board->state(start);
    std::vector<uint8_t> levels(width, 40);
    for (int y = 0; y < lines; ++y) {
        board->line(y, levels);
        if (y % 100 == 0) board->audio(std::vector<float>(1102, 0.1f), 11025);
    }
    const auto fed = std::chrono::steady_clock::now() - before;
    for (int i = 0; i < 100 && linesSeen < lines; ++i) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(linesSeen, lines);
    // The receiver's side only copies: no wait for any client.
    EXPECT_LT(fed, 2s);
    ::shutdown(reader, SHUT_RDWR);
    reading.join();
    ::close(reader);
    ::close(stalled);
}

}  // namespace
