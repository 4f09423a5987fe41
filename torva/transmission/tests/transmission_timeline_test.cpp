// A whole picture transmission on the modem path, write by write in
// virtual time, and the same transmission on the speaker path.
#include "transmission.h"
#include "transmission_fixture.h"
#include "tone_clock.h"

#include <optional>
#include <string>
#include <utility>

namespace {

constexpr int kWidth = 50;
constexpr int kLines = 12;

uint8_t pictureSample(int line, int x) { return static_cast<uint8_t>((line * 5 + x) % 64); }

// Ticks of a two-tone signal from data[i] on: black first, then white, one
// tick every count clocks; i ends behind them.
void expectTwoTone(const std::vector<OutputWrite>& data, size_t& i, uint64_t first, uint64_t count,
                   uint64_t ticks) {
    for (uint64_t tick = 0; tick < ticks; ++tick, ++i) {
        ASSERT_EQ(data[i].time, first + tick * count) << tick;
        ASSERT_EQ(data[i].value, tick % 2 == 0 ? 0 : 63) << tick;
    }
}

class PictureTimelineTest : public TransmissionTest {
protected:
    void SetUp() override {
        TransmissionTest::SetUp();
        writeVersion33(path("ramp.001"), kWidth, kLines, true, pictureSample);
        choosePicture(path("ramp.001"));
    }
};

TEST_F(PictureTimelineTest, modem_path_follows_the_timeline_write_by_write) {
    const PictureTimeline expected = timeline();
    sendPicture(session);

    const std::vector<OutputWrite> data = writesOf(OutputKind::printerData);
    const size_t samples = expected.sampleTimes.size();
    ASSERT_EQ(data.size(), 1 + expected.aptStartTicks + 1 + samples + 1 + expected.aptStopTicks + 1);
    for (const OutputWrite& write : data) ASSERT_EQ(write.port, kModemPort);

    size_t i = 0;
    // Transmitter keyed, white carrier for 5 s.
    EXPECT_EQ(data[i].time, 0u);
    EXPECT_EQ(data[i++].value, 63);
    // APT start: black and white alternately, black first, at 2 x 200 ticks a second.
    expectTwoTone(data, i, expected.aptStartFirstTick, expected.aptStartCount, expected.aptStartTicks);
    // Preparation: white.
    EXPECT_EQ(data[i].time, expected.preparationStart);
    EXPECT_EQ(data[i++].value, 63);
    // 24 phasing lines (2 white, 46 black, 2 white), one white line, the picture.
    for (size_t n = 0; n < samples; ++n, ++i) {
        const int line = static_cast<int>(n / kWidth), x = static_cast<int>(n % kWidth);
        uint8_t sample;
        if (line < 24)
            sample = (x < 2 || x >= kWidth - 2) ? 63 : 0;
        else if (line == 24)
            sample = 63;
        else
            sample = pictureSample(line - 25, x);
        ASSERT_EQ(data[i].time, expected.sampleTimes[n]) << "line " << line << " pixel " << x;
        ASSERT_EQ(data[i].value, sample) << "line " << line << " pixel " << x;
    }
    // Black, APT stop at 2 x 300 ticks a second, black.
    EXPECT_EQ(data[i].time, expected.blackStart);
    EXPECT_EQ(data[i++].value, 0);
    expectTwoTone(data, i, expected.aptStopFirstTick, expected.aptStopCount, expected.aptStopTicks);
    EXPECT_EQ(data[i].time, expected.finalBlackStart);
    EXPECT_EQ(data[i++].value, 0);

    // The transmitter is keyed before the first tone and released after the last.
    const std::vector<OutputWrite> ptt = writesOf(OutputKind::modemControl);
    ASSERT_EQ(ptt.size(), 2u);
    EXPECT_EQ(ptt[0], (OutputWrite{0, OutputKind::modemControl, kPttPort + 4, 3}));
    EXPECT_EQ(ptt[1], (OutputWrite{expected.end, OutputKind::modemControl, kPttPort + 4, 0}));
    EXPECT_EQ(pc.writes().front(), ptt[0]);
    EXPECT_EQ(pc.writes().back(), ptt[1]);
    // The speaker stays silent on the modem path: no tone, only the final "off".
    EXPECT_TRUE(writesOf(OutputKind::timer2Load).empty());
    for (const OutputWrite& gate : writesOf(OutputKind::speakerGate)) EXPECT_EQ(gate.value & 3, 0);
    // The standard timer is back: the system tick handler with count 65536.
    EXPECT_EQ(pc.timerVector(), pc.systemTickHandler());
    EXPECT_EQ(writesOf(OutputKind::timer0Load).back().value, 0);
}

TEST_F(PictureTimelineTest, picture_lines_last_sixty_over_lines_per_minute_on_average) {
    const SampleClock clock = sampleClock();  // 1193182 / 120 * 60 / 50 = 11931.82 counts
    ASSERT_EQ(clock.sampleReload, 11931);
    sendPicture(session);
    const std::vector<OutputWrite> data = writesOf(OutputKind::printerData);
    const size_t first = 1 + 2000 + 1;  // the first phasing Sample
    const double exactLine = kWidth * (clock.sampleReload + clock.fractionStep / 32768.0);
    for (int line = 1; line < 25 + kLines - 1; ++line) {
        const uint64_t start = data[first + line * kWidth].time, next = data[first + (line + 1) * kWidth].time;
        EXPECT_LT(std::abs(double(next - start) - exactLine), 1.0) << line;
        for (size_t n = first + line * kWidth; n < first + (line + 1) * kWidth; ++n) {
            const uint64_t period = data[n + 1].time - data[n].time;
            ASSERT_TRUE(period == clock.sampleReload || period == clock.sampleReload + 1u) << n;
        }
    }
    // A line lasts 60 / 120 s, short by less than a count per 32768 Samples
    // (and the carry in progress).
    const uint64_t span = data[first + 36 * kWidth].time - data[first].time;
    EXPECT_NEAR(double(span), 36 * 0.5 * SimulatedPc::kInputClock, 36.0 * kWidth / 32768 + 1);
}

TEST_F(PictureTimelineTest, speaker_path_sends_the_tones_of_the_samples_and_no_port_byte) {
    session.hardwareSettings.modemPort = 0;
    session.hardwareSettings.pttPort = 0;
    const PictureTimeline expected = timeline();
    const ToneTable tones = buildToneTable(1193182, 2300, 600);
    sendPicture(session);

    EXPECT_TRUE(writesOf(OutputKind::printerData).empty());
    EXPECT_TRUE(writesOf(OutputKind::modemControl).empty());  // no PTT port: no serial write
    const std::vector<OutputWrite> tone = writesOf(OutputKind::timer2Load);
    ASSERT_EQ(tone.size(), 1 + expected.aptStartTicks + 1 + expected.sampleTimes.size() + 1 + expected.aptStopTicks + 1);
    // The steady carriers come from the nominal clock: 1193181 / 2300 and / 1700.
    EXPECT_EQ(tone[0].value, 1193181 / 2300);
    EXPECT_EQ(tone[1].value, tones[0]);
    EXPECT_EQ(tone[2].value, tones[63]);
    const size_t firstSample = 2 + expected.aptStartTicks;
    EXPECT_EQ(tone[firstSample].time, expected.sampleTimes[0]);
    EXPECT_EQ(tone[firstSample].value, tones[63]);  // the phasing line's white margin
    EXPECT_EQ(tone[firstSample + 2].value, tones[0]);
    const size_t firstPicture = firstSample + 25 * kWidth;
    for (int x = 0; x < kWidth; ++x) EXPECT_EQ(tone[firstPicture + x].value, tones[pictureSample(0, x)]) << x;
    EXPECT_EQ(tone[firstSample + expected.sampleTimes.size()].value, 1193181 / 1700);
    EXPECT_EQ(tone.back().value, 1193181 / 1700);
    EXPECT_EQ(tone.back().time, expected.finalBlackStart);

    // The speaker sounds from the first tone and is off at the end.
    const std::vector<OutputWrite> gate = writesOf(OutputKind::speakerGate);
    ASSERT_FALSE(gate.empty());
    EXPECT_EQ(gate.front().value & 3, 3);
    EXPECT_EQ(gate.back().value & 3, 0);
    EXPECT_EQ(gate.back().time, expected.end);
}

// The operator's terminal as the machine sees it: no keys, and at every
// request to show the screen it notes the status text of the transmission
// box (screen row 14, columns 27 to 43) when it differs from the last one.
class StatusWatcher final : public KeySource {
public:
    StatusWatcher(const SimulatedPc& pc, const TextConsole& console) : pc_(pc), console_(console) {}
    int readKey() override { return 27; }
    bool keyWaiting() override { return false; }
    void showScreen() override {
        std::string status;
        for (int column = 27; column <= 43; ++column)
            status += static_cast<char>(console_.cell(column, 14).character);
        if (shown.empty() || shown.back().second != status) shown.emplace_back(pc_.now(), status);
    }
    std::vector<std::pair<uint64_t, std::string>> shown;  // virtual time, status

private:
    const SimulatedPc& pc_;
    const TextConsole& console_;
};

TEST_F(PictureTimelineTest, every_stage_is_on_the_screen_while_it_is_sent) {
    StatusWatcher watcher(pc, console);
    pc.setKeySource(&watcher);
    const PictureTimeline expected = timeline();
    sendPicture(session);

    const auto firstShown = [&](const std::string& status) -> std::optional<uint64_t> {
        for (const auto& [time, text] : watcher.shown)
            if (text == status) return time;
        return std::nullopt;
    };
    // Shown before the wait of its stage, not at its end: the keyed white
    // carrier from the start, each later stage no later than its first signal.
    const std::pair<const char*, uint64_t> stages[] = {
        {"TX  eingeschaltet", 0},
        {"    APT Start    ", expected.aptStartFirstTick},
        {"  Vorbereitung   ", expected.preparationStart},
        {"    Einphasen    ", expected.sampleTimes.front()},
        {"    APT Stop     ", expected.aptStopFirstTick},
    };
    uint64_t previous = 0;
    for (const auto& [status, latest] : stages) {
        const std::optional<uint64_t> time = firstShown(status);
        ASSERT_TRUE(time.has_value()) << "never shown: \"" << status << "\"";
        EXPECT_LE(*time, latest) << status;
        EXPECT_GE(*time, previous) << status;
        previous = *time;
    }
    EXPECT_EQ(watcher.shown.front().second, "TX  eingeschaltet");
    EXPECT_EQ(watcher.shown.front().first, 0u) << "shown before the first five seconds of white";
}

TEST_F(TransmissionTest, test_transmission_ends_by_itself_after_2880_ticks) {
    testTransmission(session);
    const std::vector<OutputWrite> data = writesOf(OutputKind::printerData);
    ASSERT_EQ(data.size(), 2880u);
    // The clock change waits for the standard period in effect to end.
    EXPECT_EQ(data[0].time, kStandardPeriod);
    size_t i = 0;
    expectTwoTone(data, i, kStandardPeriod, 24857, 2880);  // 1/48 s each
    const std::vector<OutputWrite> ptt = writesOf(OutputKind::modemControl);
    ASSERT_EQ(ptt.size(), 2u);
    EXPECT_EQ(ptt[0].value, 3);
    EXPECT_EQ(ptt[1].value, 0);
    EXPECT_EQ(ptt[1].time, data.back().time);
    EXPECT_EQ(pc.timerVector(), pc.systemTickHandler());
    EXPECT_EQ(windows.depth(), 0u);
}

}  // namespace
