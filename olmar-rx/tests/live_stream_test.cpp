// olmar-rx --live - as a user pipes a receiver's audio into it: picture
// after picture from a WAV stream on standard input, and with --serve a
// station page whose client, stalled, holds up no picture.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "file_bytes.h"
#include "run_program.h"
#include "rx_test_support.h"
#include "started_program.h"

namespace {

using namespace std::chrono_literals;

// A WAV stream as a pipe carries it: sizes 0xFFFFFFFF.
std::vector<uint8_t> asStream(const std::string& wav) {
    std::vector<uint8_t> bytes = readBytes(wav);
    for (size_t at : {4u, 40u}) std::fill_n(bytes.begin() + std::ptrdiff_t(at), 4, 0xFF);
    return bytes;
}

// Two transmissions of torva's with quiet before, between and after.
std::vector<uint8_t> twoTransmissions(const TemporaryFolder& folder, int width, int lines,
                                      const TorvaRender& render = {}) {
    writeFaxPicture(testPattern(width, lines), folder.file("picture"));
    EXPECT_EQ(renderWithTorva(folder.file("picture.001"), folder.file("sent.wav"), render), 0);
    Audio sent = readAudio(folder.file("sent.wav"));
    Audio stream{sent.rate, {}};
    const std::vector<float> quiet(size_t(sent.rate) * 10, 0.0f);
    for (int i = 0; i < 2; ++i) {
        stream.samples.insert(stream.samples.end(), quiet.begin(), quiet.end());
        stream.samples.insert(stream.samples.end(), sent.samples.begin(), sent.samples.end());
    }
    stream.samples.insert(stream.samples.end(), quiet.begin(), quiet.end());
    writeAudio(folder.file("two.wav"), stream);
    return asStream(folder.file("two.wav"));
}

int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

TEST(LiveStream, receives_every_picture_of_a_stream_on_standard_input) {
    TemporaryFolder folder;
    writeBytes(folder.file("stream.wav"), twoTransmissions(folder, 200, 60));
    const RunResult run = runShellCommand("cd " + shellQuoted(folder.path().string()) + " && " +
                                          shellQuoted(OLMAR_RX_EXECUTABLE) + " --live - --pixels 200 rx <stream.wav 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("standard input ended"), std::string::npos) << run.output;
    for (const char* name : {"rx-1.001", "rx-2.001"}) EXPECT_EQ(readFaxPicture(folder.file(name)).lines, 60) << name;
}

TEST(LiveStream, the_command_line_of_live_reception_and_the_page) {
    const struct {
        std::string arguments, message;
    } cases[] = {
        {"--serve 8080 x.wav", "--serve goes with --audio or --live"},
        {"--live - --audio default", "--audio and --live: give one of them"},
        {"--live - --serve 65536", "--serve: 65536 is not [ADDR:]PORT"},
        {"--live - --serve 127.0.0.1:", "--serve: 127.0.0.1: is not"},
        {"--live - --serve :80", "--serve: :80 is not"},
        {"--live - a b", "at most one OUTPUT"},
        {"--live no-such-stream.wav", "no-such-stream.wav: cannot open"},
    };
    for (const auto& c : cases) {
        const RunResult run = runShellCommand(shellQuoted(OLMAR_RX_EXECUTABLE) + " " + c.arguments + " </dev/null 2>&1");
        EXPECT_EQ(run.status, 1) << c.arguments;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << ": " << run.output;
    }
    // Standard input that is no WAV stream.
    const RunResult notWav = runShellCommand("echo hello | " + shellQuoted(OLMAR_RX_EXECUTABLE) + " --live - 2>&1");
    EXPECT_EQ(notWav.status, 1);
    EXPECT_NE(notWav.output.find("standard input: not a WAV stream"), std::string::npos) << notWav.output;
    const RunResult help = runShellCommand(shellQuoted(OLMAR_RX_EXECUTABLE) + " --help");
    EXPECT_NE(help.output.find("--live -"), std::string::npos);
    EXPECT_NE(help.output.find("--serve [ADDR:]PORT"), std::string::npos);
}

TEST(LiveStream, ctrl_c_ends_a_stream_that_stopped_delivering) {
    TemporaryFolder folder;
    const std::vector<uint8_t> stream = twoTransmissions(folder, 200, 60);
    int input[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ProgramStart start(OLMAR_RX_EXECUTABLE, {"--live", "-", "rx"}, folder.path().string());
    start.input = input[0];
    StartedProgram rx(start);
    ::close(input[0]);
    // A few seconds of the stream, then nothing, the pipe still open.
    ASSERT_EQ(::write(input[1], stream.data(), 200000), 200000);
    std::this_thread::sleep_for(500ms);
    rx.signal(SIGINT);
    const auto signalled = std::chrono::steady_clock::now();
    while (!rx.ended() && std::chrono::steady_clock::now() - signalled < 10s) std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(rx.ended());
    ::close(input[1]);
}

// Seconds from the start of the stream until both pictures are written,
// with or without a client of the page that connects and never reads.
double secondsToPictures(const std::vector<uint8_t>& stream, bool stalledClient) {
    TemporaryFolder folder;
    int input[2];
    EXPECT_EQ(::pipe2(input, O_CLOEXEC), 0);
    const int port = freePort();
    ProgramStart start("/bin/sh",
                       {"-c", "exec " + shellQuoted(OLMAR_RX_EXECUTABLE) + " --live - --serve 127.0.0.1:" +
                                  std::to_string(port) + " rx 2>&1"},
                       folder.path().string());
    start.input = input[0];
    StartedProgram rx(start);
    ::close(input[0]);
    EXPECT_TRUE(rx.readUntil("station page at"));
    int stalled = -1;
    if (stalledClient) {
        // A small window, never read: the server's writes to it stall at once.
        stalled = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int small = 2048;
        ::setsockopt(stalled, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(stalled, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        const std::string request = "GET /events HTTP/1.1\r\nHost: x\r\n\r\n";
        EXPECT_EQ(::send(stalled, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
    }
    const auto started = std::chrono::steady_clock::now();
    std::thread writer([&] {
        for (size_t at = 0; at < stream.size();) {
            const ssize_t n = ::write(input[1], stream.data() + at, stream.size() - at);
            if (n <= 0) break;
            at += size_t(n);
        }
        ::close(input[1]);
    });
    while (!std::filesystem::exists(folder.file("rx-2.png")) && std::chrono::steady_clock::now() - started < 30s)
        std::this_thread::sleep_for(5ms);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    writer.join();
    rx.readUntil("olmar-rx: never printed");  // all it wrote, to its end
    EXPECT_TRUE(std::filesystem::exists(folder.file("rx-2.png"))) << rx.output();
    EXPECT_EQ(rx.wait(), 0);
    if (stalled >= 0) ::close(stalled);
    return seconds;
}

TEST(LiveStream, a_page_client_that_never_reads_holds_up_no_picture) {
    TemporaryFolder folder;
    // The standard's IOC 288 tones at 240 lpm, lines of 904 pixels (no
    // --pixels): far more than the stalled client's window.
    TorvaRender render;
    render.aptStart = 675;
    render.aptStop = 450;
    render.swing = 800;
    const std::vector<uint8_t> stream = twoTransmissions(folder, 200, 100, render);
    const double alone = secondsToPictures(stream, false);
    const double withStalled = secondsToPictures(stream, true);
    std::printf("both pictures written after %.2f s alone, %.2f s with a stalled client\n", alone, withStalled);
    // A receiver that waited for the client would wait out its 5 s write timeout, or for ever.
    EXPECT_LT(withStalled, 2 * alone + 1.0);
}

}  // namespace
