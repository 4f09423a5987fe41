// Reading a WAV stream as standard input is read: to its end when its
// writer could not state its length, and no further than its bytes when it
// ends before the length it states.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio_input.h"

namespace {

void put32(std::vector<unsigned char>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void put16(std::vector<unsigned char>& b, uint16_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

// A mono 16-bit WAV at 11025 Hz whose header states riff and data as the
// sizes, holding `samples` samples of a ramp.
std::vector<unsigned char> pcmStream(uint32_t riff, uint32_t data, size_t samples) {
    std::vector<unsigned char> b{'R', 'I', 'F', 'F'};
    put32(b, riff);
    for (char c : std::string("WAVEfmt ")) b.push_back(static_cast<unsigned char>(c));
    put32(b, 16);
    put16(b, 1);
    put16(b, 1);
    put32(b, 11025);
    put32(b, 22050);
    put16(b, 2);
    put16(b, 16);
    for (char c : std::string("data")) b.push_back(static_cast<unsigned char>(c));
    put32(b, data);
    for (size_t i = 0; i < samples; ++i) put16(b, uint16_t(i * 7));
    return b;
}

long framesRead(std::vector<unsigned char> bytes) {
    AudioReader reader;
    std::string error;
    if (reader.openBytes(std::move(bytes), "test", 1, error) != 0) return -1;
    std::vector<float> piece;
    long total = 0;
    for (long got; (got = reader.read(piece, kFramesAtOnce, error)) > 0;) total += got;
    return total;
}

}  // namespace

TEST(AudioStream, is_read_to_the_end_of_its_bytes) {
    struct Case {
        const char* what;
        uint32_t riff, data;
    } cases[] = {
        {"sizes unknown (0xFFFFFFFF)", 0xFFFFFFFFu, 0xFFFFFFFFu},
        {"sizes unknown (0)", 0, 0},
        {"ends before its stated length", 2000036, 2000000},
        {"sizes exact", 36 + 20000, 20000},
    };
    for (const Case& c : cases) EXPECT_EQ(framesRead(pcmStream(c.riff, c.data, 10000)), 10000) << c.what;
}

TEST(AudioStream, cut_short_in_a_block_coding_gives_no_made_up_samples) {
    // A G.721 ADPCM stream (format 0x40) of 6 bytes of samples whose header
    // states 150 MB of them: libsndfile's decoder fills missing blocks with
    // silence up to the stated length, 300 million samples from 46 bytes.
    const std::vector<unsigned char> g721{
        0x52, 0x49, 0x46, 0x46, 0xff, 0xff, 0xff, 0xff, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6d, 0x74, 0x20,
        0x10, 0x00, 0x00, 0x00, 0x40, 0x00, 0x01, 0x00, 0x11, 0x2b, 0x00, 0x00, 0x00, 0x00, 0x22, 0x56,
        0x02, 0x00, 0x10, 0x00, 0x64, 0x61, 0x74, 0x61, 0xff, 0xff, 0xf1, 0x08, 0xb3, 0xff};
    const long frames = framesRead(g721);
    EXPECT_GE(frames, 0);
    EXPECT_LE(frames, long(kFramesAtOnce));
}
