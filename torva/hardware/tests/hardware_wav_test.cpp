// WAV output: the header on a normal end, after SIGTERM, and on standard output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "shutdown.h"
#include "file_bytes.h"
#include "temporary_folder.h"
#include "wav_file_sink.h"

namespace {

uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}
uint16_t get16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// Checks the fixed fields of a 16-bit mono PCM header and returns the data size field.
uint32_t checkHeader(const std::vector<uint8_t>& b, unsigned rate) {
    EXPECT_GE(b.size(), 44u);
    if (b.size() < 44) return 0;
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(get32(b, 16), 16u);
    EXPECT_EQ(get16(b, 20), 1u);  // PCM
    EXPECT_EQ(get16(b, 22), 1u);  // mono
    EXPECT_EQ(get32(b, 24), rate);
    EXPECT_EQ(get32(b, 28), rate * 2);
    EXPECT_EQ(get16(b, 32), 2u);
    EXPECT_EQ(get16(b, 34), 16u);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    return get32(b, 40);
}

class WavFile : public ::testing::Test {
protected:
    TemporaryFolder folder_{"wav"};
    std::filesystem::path path_ = folder_.file("out.wav");
};

TEST_F(WavFile, header_and_little_endian_samples) {
    std::unique_ptr<WavFileSink> sink;
    const PlatformStatus error = WavFileSink::open(path_, 44100, sink);
    ASSERT_TRUE(sink) << error.text;
    const std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 0x1234};
    ASSERT_TRUE(sink->write(samples).ok());
    ASSERT_TRUE(sink->write(samples).ok());
    sink->finish();
    EXPECT_EQ(sink->status().text, "");

    auto b = readBytes(path_);
    ASSERT_EQ(b.size(), 44u + 24u);
    EXPECT_EQ(checkHeader(b, 44100), 24u);
    EXPECT_EQ(get32(b, 4), 36u + 24u);
    for (size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(static_cast<int16_t>(get16(b, 44 + 2 * i)), samples[i]);
}

TEST_F(WavFile, unwritable_path_is_reported) {
    std::unique_ptr<WavFileSink> sink;
    const PlatformStatus error = WavFileSink::open("/nonexistent-dir/x.wav", 48000, sink);
    EXPECT_FALSE(sink);
    EXPECT_NE(error.text.find("/nonexistent-dir/x.wav"), std::string::npos) << error.text;
}

// A file that holds a transmission is completed and named; one of silence
// alone, where nothing was sent, is removed and an existing file stays.
TEST_F(WavFile, header_is_complete_when_sigterm_ends_the_program) {
    for (const int16_t level : {1000, 0}) {
        { std::ofstream(path_, std::ios::binary) << "earlier"; }
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            installShutdownHandlers();
            std::unique_ptr<WavFileSink> sink;
            WavFileSink::open(path_, 48000, sink);
            if (!sink) _exit(2);
            std::vector<int16_t> block(4801, level);  // odd, so that blocks do not line up with anything
            for (int i = 0;; ++i) {
                sink->write(block);
                if (i == 20) {
                    char c = 1;
                    if (write(ready[1], &c, 1) != 1) _exit(3);
                }
            }
        }
        close(ready[1]);
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        kill(child, SIGTERM);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), SIGTERM);

        auto b = readBytes(path_);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path_.parent_path()), {}), 1)
            << "no temporary file is left";
        if (level == 0) {
            EXPECT_EQ(b, std::vector<uint8_t>({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
            continue;
        }
        const uint32_t data = checkHeader(b, 48000);
        EXPECT_GE(data, 21u * 4801 * 2);
        EXPECT_EQ(data % 2, 0u);
        EXPECT_EQ(b.size(), 44u + data);
        EXPECT_EQ(get32(b, 4), 36u + data);
    }
}

// Runs `body` with standard output going to `fd`.
template <typename Body>
void withStdout(int fd, Body body) {
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    body();
    dup2(saved, STDOUT_FILENO);
    close(saved);
}

TEST_F(WavFile, stream_on_a_pipe_says_sizes_unknown) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    withStdout(p[1], [] {
        std::unique_ptr<WavFileSink> sink;
        const PlatformStatus error = WavFileSink::open("-", 48000, sink);
        ASSERT_TRUE(sink) << error.text;
        sink->write(std::vector<int16_t>(100, 5));
        sink->finish();
    });
    close(p[1]);
    std::vector<uint8_t> b(44 + 200 + 1);
    size_t got = 0;
    for (ssize_t n; (n = read(p[0], b.data() + got, b.size() - got)) > 0;) got += static_cast<size_t>(n);
    close(p[0]);
    b.resize(got);
    ASSERT_EQ(b.size(), 244u);
    EXPECT_EQ(checkHeader(b, 48000), WavFileSink::kUnknownSize);
    EXPECT_EQ(get32(b, 4), WavFileSink::kUnknownSize);
}

TEST_F(WavFile, stream_redirected_to_a_file_gets_true_sizes) {
    int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    withStdout(fd, [] {
        std::unique_ptr<WavFileSink> sink;
        const PlatformStatus error = WavFileSink::open("-", 8000, sink);
        ASSERT_TRUE(sink) << error.text;
        sink->write(std::vector<int16_t>(100, 5));
        sink->finish();
    });
    close(fd);
    auto b = readBytes(path_);
    ASSERT_EQ(b.size(), 244u);
    EXPECT_EQ(checkHeader(b, 8000), 200u);
}

// A refused or failed run must not touch an earlier file of the same name;
// a complete one replaces it only when it is whole.
TEST_F(WavFile, a_file_gets_its_name_only_when_complete) {
    { std::ofstream(path_, std::ios::binary) << "earlier"; }
    const auto folder = path_.parent_path();
    const auto temporaries = [&] {
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            n += entry.path().filename().string().rfind("." + path_.filename().string() + ".", 0) == 0;
        return n;
    };
    std::unique_ptr<WavFileSink> abandoned;
    const PlatformStatus opened = WavFileSink::open(path_, 8000, abandoned);
    ASSERT_TRUE(abandoned) << opened.text;
    abandoned->write(std::vector<int16_t>(100, 5));
    EXPECT_EQ(temporaries(), 1u);
    abandoned->abandon();
    EXPECT_EQ(readBytes(path_), std::vector<uint8_t>({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
    EXPECT_EQ(temporaries(), 0u);

    std::unique_ptr<WavFileSink> finished;
    ASSERT_TRUE(WavFileSink::open(path_, 8000, finished).ok());
    finished->write(std::vector<int16_t>(100, 5));
    EXPECT_EQ(readBytes(path_).size(), 7u) << "not before it is complete";
    finished->finish();
    EXPECT_EQ(checkHeader(readBytes(path_), 8000), 200u);
    EXPECT_EQ(temporaries(), 0u);

    // Silence alone is no transmission: the file of the last one stays.
    const std::vector<uint8_t> sent = readBytes(path_);
    std::unique_ptr<WavFileSink> silent;
    ASSERT_TRUE(WavFileSink::open(path_, 8000, silent).ok());
    silent->write(std::vector<int16_t>(100, 0));
    silent->finish();
    EXPECT_TRUE(silent->status().ok()) << silent->status().text;
    EXPECT_EQ(readBytes(path_), sent);
    EXPECT_EQ(temporaries(), 0u);
}

TEST_F(WavFile, a_named_pipe_is_written_as_a_stream) {
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    int reader = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::unique_ptr<WavFileSink> sink;
    const PlatformStatus opened = WavFileSink::open(path_, 8000, sink);
    ASSERT_TRUE(sink) << opened.text;
    ASSERT_TRUE(sink->write(std::vector<int16_t>(10, 5)).ok());
    sink->finish();
    std::vector<uint8_t> b(44 + 20 + 1);
    EXPECT_EQ(read(reader, b.data(), b.size()), 64);
    close(reader);
    struct stat st {};
    ASSERT_EQ(lstat(path_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe stays a pipe";
}

}  // namespace
