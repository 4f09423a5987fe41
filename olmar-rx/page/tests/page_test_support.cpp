#include "page_test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "picture_output.h"

ReceivedPicture writeReceivedPair(const std::string& folder, const std::string& base, int width, int lines) {
    ReceivedPicture picture;
    picture.width = width;
    picture.lines = lines;
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < width; ++x) picture.levels.push_back(uint8_t((x * 64 / width + y) % 64));
    std::string error;
    writePicture(picture, 576, outputNames(folder + "/" + base), true, error);
    return picture;
}

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

std::string httpExchange(int port, const std::string& request) {
    const int fd = connectTo(port);
    if (fd < 0) return "";
    for (size_t sent = 0; sent < request.size();) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += size_t(n);
    }
    std::string response;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < until) {
        pollfd in{fd, POLLIN, 0};
        if (::poll(&in, 1, 100) <= 0) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        response.append(buffer, size_t(n));
        // A whole response with its length stated needs no wait for the close.
        const size_t end = response.find("\r\n\r\n");
        const size_t length = response.find("Content-Length: ");
        if (end != std::string::npos && length != std::string::npos && length < end &&
            response.size() >= end + 4 + std::strtoul(response.c_str() + length + 16, nullptr, 10))
            break;
    }
    ::close(fd);
    return response;
}

int statusOf(const std::string& response) {
    if (response.rfind("HTTP/1.", 0) != 0 || response.size() < 12) return 0;
    return std::atoi(response.substr(9, 3).c_str());
}
