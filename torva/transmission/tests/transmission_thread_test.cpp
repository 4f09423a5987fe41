// A picture sent while a machine thread runs the handlers, as with a
// sound device: the foreground hands lines over through the ring's atomic
// indices and sleeps in its waits. Built with ThreadSanitizer this shows
// that the hand-off has no data race.
#include <chrono>
#include <thread>

#include "audio_sink.h"
#include "transmission.h"
#include "temporary_folder.h"
#include "transmission_fixture.h"

namespace {

// A sound device that plays fifty times faster than real time.
class FastDevice final : public AudioSink {
public:
    explicit FastDevice(unsigned rate) : rate_(rate) {}
    PlatformStatus write(std::span<const int16_t> samples) override {
        std::this_thread::sleep_for(std::chrono::microseconds(samples.size() * 1000000 / rate_ / 50));
        return {};
    }
    bool pacesTime() const override { return true; }

private:
    unsigned rate_;
};

TEST(TransmissionThread, picture_goes_out_intact_from_the_machine_thread) {
    const TemporaryFolder folder("torva-thread");
    const std::filesystem::path& directory = folder.path();
    const std::string picture = (directory / "bars.001").string();
    constexpr int kWidth = 30, kLines = 8;
    auto level = [](int line, int x) { return uint8_t((line * 3 + x) % 16); };
    writeVersion33(picture, kWidth, kLines, false, level);

    FastDevice device(8000);
    SimulatedPc pc(&device, nullptr, MachineOptions{8000, Waveform::sine, Pacing::soundDevice});
    TextConsole console;
    WindowStack windows(console);
    TorvaSession session{pc, console, windows};
    session.hardwareSettings.modemPort = kModemPort;
    session.transmitParameters.linesPerMinute = 240;
    ASSERT_EQ(openFaxFile(picture, session.pictureInfo, session.pictureFile), 0);
    session.currentPictureFile = 0;
    pc.recordWrites(true);
    pc.start();
    sendPicture(session);
    pc.stop();  // the record may be read once the machine thread has ended

    // The foreground notices the end of a tone or of the ring only when
    // the machine thread has rendered its block, so the tones may run a few
    // ticks long here; the phasing starts after the 12 s of white.
    std::vector<OutputWrite> data;
    for (const OutputWrite& write : pc.writes())
        if (write.kind == OutputKind::printerData) data.push_back(write);
    size_t phasing = 1;
    while (phasing < data.size() && data[phasing].time - data[phasing - 1].time < 10 * SimulatedPc::kInputClock)
        ++phasing;
    const size_t picturePart = phasing + 25 * kWidth;
    ASSERT_LT(picturePart + kLines * kWidth, data.size());
    for (int line = 0; line < kLines; ++line)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(data[picturePart + line * kWidth + x].value, 4 * level(line, x)) << line << " " << x;
    EXPECT_EQ(data.back().value, 0);
    EXPECT_EQ(pc.timerVector(), pc.systemTickHandler());
}

}  // namespace
