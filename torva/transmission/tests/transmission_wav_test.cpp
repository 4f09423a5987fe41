// A picture rendered into a WAV file on the speaker path, demodulated back
// (tone frequency to brightness) and found again in the audio.
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "transmission.h"
#include "temporary_folder.h"
#include "transmission_fixture.h"
#include "wav_file_sink.h"

namespace {

constexpr unsigned kRate = 48000;
constexpr int kWidth = 32;
constexpr int kLines = 6;

uint8_t level(int line, int x) { return static_cast<uint8_t>((x * 2 + line * 10) % 64); }

std::vector<int16_t> readWav(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GE(bytes.size(), WavFileSink::kHeaderSize);
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 8, "WAVE", 4), 0);
    std::vector<int16_t> samples((bytes.size() - WavFileSink::kHeaderSize) / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto low = static_cast<uint8_t>(bytes[WavFileSink::kHeaderSize + 2 * i]);
        const auto high = static_cast<uint8_t>(bytes[WavFileSink::kHeaderSize + 2 * i + 1]);
        samples[i] = static_cast<int16_t>(low | (high << 8));
    }
    return samples;
}

// The tone frequency between two virtual times, from the rising zero
// crossings of the audio (interpolated between samples).
double frequencyBetween(const std::vector<int16_t>& audio, uint64_t from, uint64_t to) {
    const size_t first = size_t(from * kRate / SimulatedPc::kInputClock);
    const size_t last = std::min(audio.size() - 1, size_t(to * kRate / SimulatedPc::kInputClock));
    double firstCrossing = -1, lastCrossing = -1;
    int crossings = 0;
    for (size_t i = first; i < last; ++i) {
        if (audio[i] < 0 && audio[i + 1] >= 0) {
            const double at = i + double(-audio[i]) / (audio[i + 1] - audio[i]);
            if (crossings == 0) firstCrossing = at;
            lastCrossing = at;
            ++crossings;
        }
    }
    if (crossings < 2) return 0;
    return (crossings - 1) * double(kRate) / (lastCrossing - firstCrossing);
}

TEST(TransmissionWav, demodulated_audio_holds_the_picture) {
    const TemporaryFolder folder("torva-wav");
    const std::filesystem::path& directory = folder.path();
    const std::string picture = (directory / "ramp.001").string();
    const std::string wav = (directory / "out.wav").string();
    writeVersion33(picture, kWidth, kLines, true, level);

    std::unique_ptr<WavFileSink> sink;
    const PlatformStatus error = WavFileSink::open(wav, kRate, sink);
    ASSERT_TRUE(sink) << error.text;
    SimulatedPc pc(sink.get(), nullptr, MachineOptions{kRate, Waveform::sine, Pacing::foreground});
    TextConsole console;
    WindowStack windows(console);
    TorvaSession session{pc, console, windows};
    session.transmitParameters.linesPerMinute = 60;
    ASSERT_EQ(openFaxFile(picture, session.pictureInfo, session.pictureFile), 0);
    session.currentPictureFile = 0;
    const SampleClock clock = *computeSampleClock(1193182, 60, kWidth);
    const PictureTimeline expected(session.transmitParameters, clock, kWidth, kLines);

    sendPicture(session);
    pc.runFor(SimulatedPc::kInputClock / 10);
    pc.stop();
    const std::vector<int16_t> audio = readWav(wav);
    ASSERT_GE(audio.size(), expected.end * kRate / SimulatedPc::kInputClock);

    // Each tone of the table stands for one brightness; the nearest wins.
    const ToneTable tones = buildToneTable(1193182, 2300, 600);
    auto brightness = [&](double frequency) {
        int best = 0;
        for (int s = 1; s < 64; ++s)
            if (std::abs(SimulatedPc::kInputClock / double(tones[s]) - frequency) <
                std::abs(SimulatedPc::kInputClock / double(tones[best]) - frequency))
                best = s;
        return best;
    };
    // The middle of every pixel, away from the changes at its edges.
    auto pixel = [&](size_t n) {
        const uint64_t start = expected.sampleTimes[n], end = expected.sampleTimes[n + 1];
        return brightness(frequencyBetween(audio, start + (end - start) / 5, end - (end - start) / 5));
    };
    // The very last Sample is cut short: the black carrier follows as soon
    // as the handler has moved past the last line.
    int wrong = 0;
    for (int line = 0; line < kLines; ++line)
        for (int x = 0; x < (line == kLines - 1 ? kWidth - 1 : kWidth); ++x)
            if (std::abs(pixel(size_t(25 + line) * kWidth + x) - level(line, x)) > 1) ++wrong;
    EXPECT_EQ(wrong, 0);
    // The phasing before it: white margin, black middle; the white line.
    EXPECT_EQ(pixel(0), 63);
    EXPECT_EQ(pixel(kWidth / 2), 0);
    EXPECT_EQ(pixel(24 * kWidth + 5), 63);
    // Silence after the transmitter was released.
    for (size_t i = audio.size() - 100; i < audio.size(); ++i) ASSERT_EQ(audio[i], 0) << i;
}

// Whole transmissions rendered into WAV files keep their bytes: the
// speaker's sine and square wave at several rates, and the modem path. The
// figures are FNV-1a hashes of the files as this renderer first wrote them.
TEST(TransmissionWav, renderings_keep_their_bytes) {
    struct Case {
        unsigned rate;
        Waveform waveform;
        uint16_t modemPort;
        uint64_t hash;
    };
    const Case cases[] = {
        {48000, Waveform::sine, 0, 10084875835065662035ull},
        {11025, Waveform::sine, 0, 17553331924020899749ull},
        {22050, Waveform::square, 0, 10147988392433106421ull},
        {44100, Waveform::sine, kModemPort, 5479448697417618228ull},
    };
    const TemporaryFolder folder("torva-golden");
    const std::filesystem::path& directory = folder.path();
    const std::string picture = (directory / "detail.001").string();
    // Smooth areas, edges and single-pixel detail, so that the tone stays,
    // steps and changes at every Sample.
    writeVersion33(picture, 160, 8, true, [](int line, int x) {
        return static_cast<uint8_t>(x < 40 ? 63 : x < 80 ? (x * 3 + line * 7) % 64 : ((x * 37) ^ (line * 11)) % 64);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, modem port " << c.modemPort);
        const std::string wav = (directory / "out.wav").string();
        std::unique_ptr<WavFileSink> sink;
        const PlatformStatus error = WavFileSink::open(wav, c.rate, sink);
        ASSERT_TRUE(sink) << error.text;
        SimulatedPc pc(sink.get(), nullptr, MachineOptions{c.rate, c.waveform, Pacing::foreground});
        TextConsole console;
        WindowStack windows(console);
        TorvaSession session{pc, console, windows};
        session.hardwareSettings.modemPort = c.modemPort;
        ASSERT_EQ(openFaxFile(picture, session.pictureInfo, session.pictureFile), 0);
        session.currentPictureFile = 0;
        sendPicture(session);
        pc.stop();
        std::ifstream in(wav, std::ios::binary);
        uint64_t hash = 0xcbf29ce484222325ull;
        for (std::istreambuf_iterator<char> byte(in), end; byte != end; ++byte)
            hash = (hash ^ static_cast<uint8_t>(*byte)) * 0x100000001b3ull;
        EXPECT_EQ(hash, c.hash) << std::hex << hash;
    }
}

}  // namespace
