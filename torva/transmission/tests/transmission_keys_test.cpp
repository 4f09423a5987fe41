// What a key does at each stage of a picture transmission, and Ctrl-C in
// the headless runner. Keys are only tested, never read: the one key stays
// waiting for the command loop.
#include "headless_modes.h"
#include "shutdown.h"
#include "transmission.h"
#include "transmission_fixture.h"

#include <cerrno>
#include <csignal>
#include <span>
#include <vector>

namespace {

constexpr int kWidth = 40;
constexpr int kLines = 30;

class KeyTest : public TransmissionTest {
protected:
    void SetUp() override {
        TransmissionTest::SetUp();
        writeVersion33(path("bars.001"), kWidth, kLines, false, [](int line, int) { return uint8_t(line % 16); });
        choosePicture(path("bars.001"));
    }
    // Sends with one key pressed at `at`; returns the printer writes.
    std::vector<OutputWrite> sendWithKeyAt(uint64_t at) {
        keys.press('x', at);
        sendPicture(session);
        EXPECT_EQ(keys.pending(), 1u) << "the key is tested, never read";
        EXPECT_EQ(windows.depth(), 0u);
        EXPECT_EQ(pc.timerVector(), pc.systemTickHandler());
        return writesOf(OutputKind::printerData);
    }
    uint64_t releaseTime() const {
        const std::vector<OutputWrite> ptt = writesOf(OutputKind::modemControl);
        EXPECT_EQ(ptt.size(), 2u);
        EXPECT_EQ(ptt.back().value, 0);
        return ptt.back().time;
    }
    static size_t countFrom(const std::vector<OutputWrite>& data, size_t from, uint64_t until) {
        size_t n = 0;
        for (size_t i = from; i < data.size() && data[i].time <= until; ++i) ++n;
        return n;
    }
};

TEST_F(KeyTest, key_in_the_first_five_seconds_sends_nothing_but_the_carriers) {
    const std::vector<OutputWrite> data = sendWithKeyAt(SimulatedPc::kInputClock);  // 1 s in
    // White, white again for the skipped preparation, black twice: no tone, no line.
    std::vector<uint8_t> values;
    for (const OutputWrite& write : data) values.push_back(static_cast<uint8_t>(write.value));
    EXPECT_EQ(values, (std::vector<uint8_t>{63, 63, 0, 0}));
    // The first wait ends at the system tick after the key, and everything
    // after it runs without waits: the transmitter is released at once.
    EXPECT_EQ(releaseTime(), (SimulatedPc::kInputClock / kStandardPeriod + 1) * kStandardPeriod);
}

TEST_F(KeyTest, key_during_the_apt_start_tone_ends_it_at_the_next_tick) {
    const PictureTimeline expected = timeline();
    const uint64_t at = expected.aptStartFirstTick + 500 * expected.aptStartCount + 7;
    const std::vector<OutputWrite> data = sendWithKeyAt(at);
    // Ticks 0..500 were sent before the key; tick 501 is the first at or after it.
    const uint64_t lastTick = expected.aptStartFirstTick + 501 * expected.aptStartCount;
    ASSERT_EQ(data.size(), 1 + 502 + 1 + 2u);
    EXPECT_EQ(data[502].time, lastTick);
    EXPECT_EQ(data[503].value, 63);
    EXPECT_EQ(data[504].value, 0);
    EXPECT_EQ(releaseTime(), lastTick);
}

TEST_F(KeyTest, key_during_preparation_ends_the_wait_at_the_next_system_tick) {
    const PictureTimeline expected = timeline();
    const uint64_t at = expected.preparationStart + expected.aptStartCount + 100 * kStandardPeriod + 5;
    const std::vector<OutputWrite> data = sendWithKeyAt(at);
    ASSERT_EQ(data.size(), 1 + expected.aptStartTicks + 1 + 2);
    EXPECT_EQ(releaseTime(), expected.preparationStart + expected.aptStartCount + 101 * kStandardPeriod);
}

TEST_F(KeyTest, key_as_the_preparation_ends_leaves_out_the_phasing) {
    const PictureTimeline expected = timeline();
    const std::vector<OutputWrite> data = sendWithKeyAt(expected.preparationEnd);
    ASSERT_EQ(data.size(), 1 + expected.aptStartTicks + 1 + 2);
    EXPECT_EQ(releaseTime(), expected.preparationEnd);
    for (const OutputWrite& load : writesOf(OutputKind::timer0Load))
        EXPECT_NE(load.value, sampleClock().sampleReload);  // the sample clock never ran
}

// After the sample clock has started, a key drops what the ring holds: the
// line playing when it came is the last (on a machine paced by the
// foreground's own waits the key is seen as that line ends), then the tail
// goes out at once, without the APT stop tone.
struct RingKeyCase {
    const char* name;
    int keyLine;  // the ring line (phasing lines first) playing when the key comes
};
// The case's name in test names and messages.
void PrintTo(const RingKeyCase& c, std::ostream* out) { *out << c.name; }

class RingKeyCases : public KeyTest, public ::testing::WithParamInterface<RingKeyCase> {};

TEST_P(RingKeyCases, drops_the_ring_and_releases_without_apt_stop) {
    const RingKeyCase c = GetParam();
    const PictureTimeline expected = timeline();
    const size_t firstSample = 1 + expected.aptStartTicks + 1;
    const uint64_t at = expected.sampleTimes[c.keyLine * kWidth + kWidth / 2];
    const std::vector<OutputWrite> data = sendWithKeyAt(at);

    const size_t played = data.size() - firstSample - 2;  // the two black carriers follow
    const size_t wanted = size_t(c.keyLine + 1) * kWidth;
    // The sample clock stops once the handler has left the key's line; the
    // machine may let it play a little of the next slot first.
    EXPECT_GE(played, wanted);
    EXPECT_LE(played, wanted + 2 * kStandardPeriod / sampleClock().sampleReload + 1);
    for (size_t n = 0; n < wanted; ++n) ASSERT_EQ(data[firstSample + n].time, expected.sampleTimes[n]) << n;
    EXPECT_EQ(data[data.size() - 2].value, 0);
    EXPECT_EQ(data.back().value, 0);
    EXPECT_EQ(releaseTime(), data.back().time);
}

INSTANTIATE_TEST_SUITE_P(Stages, RingKeyCases,
                         ::testing::Values(RingKeyCase{"phasing", 3}, RingKeyCase{"picture", 25 + 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyTest, key_during_the_black_carrier_ends_it_at_the_next_tick) {
    const PictureTimeline expected = timeline();
    const std::vector<OutputWrite> data = sendWithKeyAt(expected.blackStart + 3 * kStandardPeriod);
    ASSERT_EQ(data.size(), 1 + expected.aptStartTicks + 1 + expected.sampleTimes.size() + 2);
    EXPECT_GT(releaseTime(), expected.blackStart + 3 * kStandardPeriod);
    EXPECT_LE(releaseTime(), expected.blackStart + 4 * kStandardPeriod);
}

TEST_F(KeyTest, key_during_the_apt_stop_tone_ends_it_at_the_next_tick) {
    const PictureTimeline expected = timeline();
    const uint64_t at = expected.aptStopFirstTick + 10 * expected.aptStopCount + 1;
    const std::vector<OutputWrite> data = sendWithKeyAt(at);
    const size_t before = 1 + expected.aptStartTicks + 1 + expected.sampleTimes.size() + 1;
    ASSERT_EQ(data.size(), before + 12 + 1);
    EXPECT_EQ(releaseTime(), expected.aptStopFirstTick + 11 * expected.aptStopCount);
}

TEST_F(KeyTest, key_ends_the_test_transmission) {
    keys.press('x', 10 * kStandardPeriod);
    testTransmission(session);
    const std::vector<OutputWrite> data = writesOf(OutputKind::printerData);
    EXPECT_LT(data.size(), 30u);
    EXPECT_EQ(writesOf(OutputKind::modemControl).back().value, 0);
    EXPECT_EQ(keys.pending(), 1u);
}

// The machine's keys are the headless ones; interrupts (Ctrl-C's SIGINT,
// SIGTERM, the terminal's SIGHUP, Ctrl-\'s SIGQUIT) arrive at chosen
// virtual times.
class InterruptAt final : public KeySource {
public:
    struct Interrupt {
        uint64_t at;
        int signal;
    };
    InterruptAt(SimulatedPc& pc, std::vector<Interrupt> interrupts) : pc_(pc), interrupts_(std::move(interrupts)) {}
    int readKey() override { return headlessKeySource().readKey(); }
    bool keyWaiting() override {
        while (next_ < interrupts_.size() && pc_.now() >= interrupts_[next_].at) std::raise(interrupts_[next_++].signal);
        return headlessKeySource().keyWaiting();
    }

private:
    SimulatedPc& pc_;
    std::vector<Interrupt> interrupts_;
    size_t next_ = 0;
};

// Each signal in a process of its own: the interrupt, once recorded, stays.
class HeadlessInterrupt : public KeyTest, public ::testing::WithParamInterface<int> {
protected:
    // Sends bars.001 headless with the interrupts; the log.
    std::string sendWith(std::vector<InterruptAt::Interrupt> interrupts) {
        installShutdownHandlers();
        InterruptAt interrupt(pc, std::move(interrupts));
        pc.setKeySource(&interrupt);
        session.pictureFileName = "bars.001";
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(runSendMode(session, pc, nullptr), 1);
        pc.setKeySource(nullptr);
        return ::testing::internal::GetCapturedStderr();
    }
};

TEST_P(HeadlessInterrupt, ends_the_transmission_with_the_transmitter_released_and_tells_what_was_not_sent) {
    const PictureTimeline expected = timeline();
    const std::string log = sendWith({{expected.aptStartFirstTick + 100 * expected.aptStartCount + 1, GetParam()}});
    EXPECT_TRUE(interruptRequested());
    EXPECT_EQ(releaseTime(), expected.aptStartFirstTick + 101 * expected.aptStartCount);
    EXPECT_EQ(pc.timerVector(), pc.systemTickHandler());
    EXPECT_NE(log.find("torva: APT start tone\n"), std::string::npos) << log;
    EXPECT_NE(log.find("torva: transmission cut during the APT start tone; the remaining stages, the APT stop "
                       "tone included, were not sent\n"),
              std::string::npos)
        << log;
    for (const char* unsent : {"preparation", "phasing", "torva: black carrier", "torva: APT stop tone", "bars.001 sent"})
        EXPECT_EQ(log.find(unsent), std::string::npos) << unsent << " in\n" << log;
    EXPECT_NE(log.find("torva: transmitter released\n"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Signals, HeadlessInterrupt, ::testing::Values(SIGTERM, SIGHUP, SIGQUIT));

// The first Ctrl-C of a send ends the picture cleanly: the lines in the
// ring go out, then the black carrier, the whole APT stop tone and the
// black after it, so that a far receiver closes the chart.
TEST_F(HeadlessInterrupt, the_first_ctrl_c_ends_the_picture_with_the_apt_stop_tone) {
    const PictureTimeline expected = timeline();
    const uint64_t at = expected.sampleTimes[(25 + 10) * kWidth + kWidth / 2];
    const std::string log = sendWith({{at, SIGINT}});
    EXPECT_FALSE(interruptRequested());
    EXPECT_NE(log.find("torva: Ctrl-C: the picture ends at line "), std::string::npos) << log;
    for (const char* stage : {"torva: black carrier\n", "torva: APT stop tone\n", "torva: transmitter released\n",
                              "the picture was ended early, with the APT stop tone"})
        EXPECT_NE(log.find(stage), std::string::npos) << stage << " missing in\n" << log;
    EXPECT_EQ(log.find("cut during"), std::string::npos) << log;
    // The APT stop tone in full: 5 s of black and white alternating at the stop rate.
    const std::vector<OutputWrite> data = writesOf(OutputKind::printerData);
    const uint64_t aptStopTicks = 2 * 5 * uint64_t{session.transmitParameters.aptStop};
    size_t alternations = 0;
    for (size_t i = 1; i < data.size(); ++i)
        if (data[i].time > at && data[i].value != data[i - 1].value) ++alternations;
    EXPECT_GE(alternations, aptStopTicks - 1);
    EXPECT_EQ(data.back().value, 0) << "black to the end";
}

// A second Ctrl-C, during the tail, stops at once as a key would.
TEST_F(HeadlessInterrupt, a_second_ctrl_c_stops_at_once) {
    const PictureTimeline expected = timeline();
    const uint64_t first = expected.sampleTimes[(25 + 10) * kWidth + kWidth / 2];
    // The ring's eight lines (4 s), 5 s of black, then 2 s into the APT stop tone.
    const uint64_t second = first + 11 * uint64_t{SimulatedPc::kInputClock};
    const std::string log = sendWith({{first, SIGINT}, {second, SIGINT}});
    EXPECT_TRUE(interruptRequested());
    EXPECT_NE(log.find("torva: transmission cut during the APT stop tone"), std::string::npos) << log;
    EXPECT_LT(releaseTime(), second + SimulatedPc::kInputClock / 10);
}

// An audio output that stops taking samples (a full disk, a closed pipe)
// ends the transmission as a key would: the rest without waits, the
// transmitter released, and a failure as the verdict.
class FailingSink final : public AudioSink {
public:
    explicit FailingSink(size_t room) : room_(room) {}
    PlatformStatus write(std::span<const int16_t> samples) override {
        failed_ = failed_ || samples.size() > room_;
        if (failed_) return status();
        room_ -= samples.size();
        return {};
    }
    PlatformStatus status() const override {
        if (!failed_) return {};
        return platformFailure(ENOSPC, "cannot write the audio to out.wav: No space left on device");
    }
    size_t room_;
    bool failed_ = false;
};

TEST_F(TransmissionTest, an_audio_output_that_fails_ends_the_transmission_releases_the_key_and_fails) {
    writeVersion33(path("chart.001"), 40, 30, false, [](int line, int) { return uint8_t(line % 16); });
    FailingSink sink(48000);  // about one second of audio fits
    SimulatedPc machine(&sink, &headlessKeySource());
    machine.recordWrites(true);
    TorvaSession own(machine, console, windows);
    own.hardwareSettings = session.hardwareSettings;
    ASSERT_EQ(openPicture(path("chart.001"), own.pictureFile, own.pictureInfo), 0);
    own.currentPictureFile = 0;
    own.pictureFileName = "chart.001";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runSendMode(own, machine, &sink), 1);
    const std::string log = ::testing::internal::GetCapturedStderr();
    std::vector<OutputWrite> key;
    for (const OutputWrite& write : machine.writes())
        if (write.kind == OutputKind::modemControl) key.push_back(write);
    ASSERT_EQ(key.size(), 2u);
    EXPECT_EQ(key.back().value, 0) << "released";
    // Released as soon as the audio failed, about a second in.
    EXPECT_LT(key.back().time, 2 * SimulatedPc::kInputClock);
    EXPECT_NE(log.find("the audio output failed: the transmission was ended and the transmitter released"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("chart.001 sent"), std::string::npos) << log;
}

}  // namespace
