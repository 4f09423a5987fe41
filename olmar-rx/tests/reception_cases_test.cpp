// olmar-rx in its automatic mode, with no hints, on what the transmitters
// on the air send: each form of sender at both IOCs and the usual line
// rates, each kind of chart, and what the radio path and the operator do to
// a recording. One row per case, scored against the generator's truth; the
// figures of every row are printed, so a log shows them.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

#include "fax_signal_generator.h"
#include "reception_scorer.h"
#include "test_charts.h"

namespace {

// What happens to the recording on its way.
struct Path {
    double snr = 0;         // dB in 3 kHz; 0 for none
    bool fade = false;      // the carrier gone for 1 s in the middle of the picture
    double startAt = 0;     // the recording begins this far into the picture
    int transmissions = 1;  // back to back; 0 for a recording of only noise
};

struct ReceptionCase {
    const char* name;
    FaxSignalSetup setup;
    ChartKind chart;
    Path path;
};

constexpr SenderForm kApt = SenderForm::aptTones, kBroadcast = SenderForm::broadcast, kTorva = SenderForm::torva;
constexpr ChartKind kClean = ChartKind::clean, kFramed = ChartKind::framed, kGrid = ChartKind::grid,
                    kStripes = ChartKind::stripes;

FaxSignalSetup sender(SenderForm form, int ioc, double lpm) {
    FaxSignalSetup setup;
    setup.form = form;
    setup.ioc = ioc;
    setup.linesPerMinute = lpm;
    return setup;
}
FaxSignalSetup with(FaxSignalSetup setup, auto change) {
    change(setup);
    return setup;
}
const auto at48k = [](FaxSignalSetup& s) { s.rate = 48000; };
const auto slowClock = [](FaxSignalSetup& s) { s.clockPpm = 300; };
const auto fastClock = [](FaxSignalSetup& s) { s.clockPpm = -300; };
const auto tunedHigh = [](FaxSignalSetup& s) { s.tuningHz = 80; };
const auto tunedLow = [](FaxSignalSetup& s) { s.tuningHz = -80; };
const auto noStartTone = [](FaxSignalSetup& s) { s.startTone = false; };
const auto noPhasing = [](FaxSignalSetup& s) { s.phasing = false; };

const Path kQuiet{}, kNoise20{.snr = 20}, kNoise10{.snr = 10}, kFade{.fade = true}, kLate{.startAt = 0.4},
    kTwo{.transmissions = 2}, kOnlyNoise{.snr = 10, .transmissions = 0};

const ReceptionCase kCases[] = {
    // The APT-tone form: plain start and stop tones, the pulse centred on the line start.
    {"apt576_120_framed", sender(kApt, 576, 120), kFramed, kQuiet},
    {"apt288_120_framed", sender(kApt, 288, 120), kFramed, kQuiet},
    {"apt576_60_clean", sender(kApt, 576, 60), kClean, kQuiet},
    {"apt288_90_grid", sender(kApt, 288, 90), kGrid, kQuiet},
    {"apt576_240_stripes", sender(kApt, 576, 240), kStripes, kQuiet},
    {"apt576_120_stripes", sender(kApt, 576, 120), kStripes, kQuiet},
    {"apt576_120_noise20", sender(kApt, 576, 120), kFramed, kNoise20},
    {"apt288_120_noise10", sender(kApt, 288, 120), kFramed, kNoise10},
    {"apt576_120_slow_clock", with(sender(kApt, 576, 120), slowClock), kFramed, kQuiet},
    {"apt288_120_fast_clock", with(sender(kApt, 288, 120), fastClock), kFramed, kQuiet},
    {"apt576_120_tuned_high", with(sender(kApt, 576, 120), tunedHigh), kFramed, kQuiet},
    {"apt288_120_tuned_low", with(sender(kApt, 288, 120), tunedLow), kFramed, kQuiet},
    {"apt576_120_fade", sender(kApt, 576, 120), kFramed, kFade},
    {"apt576_120_no_start_tone", with(sender(kApt, 576, 120), noStartTone), kFramed, kQuiet},
    {"apt576_120_no_phasing", with(sender(kApt, 576, 120), noPhasing), kFramed, kQuiet},
    {"apt576_120_starts_late", sender(kApt, 576, 120), kFramed, kLate},
    {"apt576_120_two", sender(kApt, 576, 120), kFramed, kTwo},
    {"apt576_120_48k", with(sender(kApt, 576, 120), at48k), kFramed, kQuiet},
    // The broadcast form: alternation APT, 30 s of phasing, each line beginning with 5 % white.
    {"broadcast576_120_framed", sender(kBroadcast, 576, 120), kFramed, kQuiet},
    {"broadcast288_120_framed", sender(kBroadcast, 288, 120), kFramed, kQuiet},
    {"broadcast576_60_grid", sender(kBroadcast, 576, 60), kGrid, kQuiet},
    {"broadcast576_90_clean", sender(kBroadcast, 576, 90), kClean, kQuiet},
    {"broadcast288_240_stripes", sender(kBroadcast, 288, 240), kStripes, kQuiet},
    {"broadcast576_120_noise20", sender(kBroadcast, 576, 120), kFramed, kNoise20},
    {"broadcast576_120_noise10", sender(kBroadcast, 576, 120), kFramed, kNoise10},
    {"broadcast576_120_slow_clock", with(sender(kBroadcast, 576, 120), slowClock), kFramed, kQuiet},
    {"broadcast576_120_tuned_low", with(sender(kBroadcast, 576, 120), tunedLow), kFramed, kQuiet},
    {"broadcast576_120_fade", sender(kBroadcast, 576, 120), kFramed, kFade},
    {"broadcast576_120_no_start_tone", with(sender(kBroadcast, 576, 120), noStartTone), kFramed, kQuiet},
    {"broadcast576_120_no_phasing", with(sender(kBroadcast, 576, 120), noPhasing), kFramed, kQuiet},
    {"broadcast576_120_starts_late", sender(kBroadcast, 576, 120), kFramed, kLate},
    {"broadcast288_120_two", sender(kBroadcast, 288, 120), kFramed, kTwo},
    {"broadcast576_120_48k", with(sender(kBroadcast, 576, 120), at48k), kFramed, kQuiet},
    // torva's sequence: white margins of 1/25 at both ends of the phasing lines.
    {"torva576_120_framed", sender(kTorva, 576, 120), kFramed, kQuiet},
    {"torva288_60_framed", sender(kTorva, 288, 60), kFramed, kQuiet},
    {"torva576_240_grid", sender(kTorva, 576, 240), kGrid, kQuiet},
    {"torva576_90_stripes", sender(kTorva, 576, 90), kStripes, kQuiet},
    {"torva576_120_clean", sender(kTorva, 576, 120), kClean, kQuiet},
    {"torva576_120_noise20", sender(kTorva, 576, 120), kFramed, kNoise20},
    {"torva576_120_noise10", sender(kTorva, 576, 120), kFramed, kNoise10},
    {"torva576_120_fast_clock", with(sender(kTorva, 576, 120), fastClock), kFramed, kQuiet},
    {"torva288_120_tuned_high", with(sender(kTorva, 288, 120), tunedHigh), kFramed, kQuiet},
    {"torva576_120_fade", sender(kTorva, 576, 120), kFramed, kFade},
    {"torva576_120_no_start_tone", with(sender(kTorva, 576, 120), noStartTone), kFramed, kQuiet},
    {"torva576_120_no_phasing", with(sender(kTorva, 576, 120), noPhasing), kFramed, kQuiet},
    {"torva576_120_starts_late", sender(kTorva, 576, 120), kFramed, kLate},
    {"torva576_120_two", sender(kTorva, 576, 120), kFramed, kTwo},
    {"torva288_120_48k", with(sender(kTorva, 288, 120), at48k), kFramed, kQuiet},
    // A recording of the noise of an empty channel.
    {"only_noise", sender(kApt, 576, 120), kFramed, kOnlyNoise},
};

FaxRecording recordingOf(const ReceptionCase& c) {
    const FaxSignalSetup& setup = c.setup;
    // A chart of 200 s: long enough that a line rate guessed from part of it shows.
    const int width = pixelsOfIoc(setup.ioc), lines = int(setup.linesPerMinute * 10 / 3);
    FaxRecording recording;
    if (c.path.transmissions == 0) {
        recording.audio = {setup.rate, std::vector<float>(size_t(setup.rate) * 60, 0.0f)};
    }
    for (int n = 0; n < c.path.transmissions; ++n)
        // The second chart differs from the first, so that each can only match its own.
        appendTransmission(recording, setup, chart(n == 0 ? c.chart : ChartKind::grid, width, lines));
    if (c.path.startAt > 0) startInsidePicture(recording, c.path.startAt);
    if (c.path.fade) fade(recording.audio, timeInPicture(recording.pictures.front(), 0.5), 1.0);
    if (c.path.snr > 0) addNoise(recording.audio, c.path.snr, 23);
    return recording;
}

ReceptionGoals goalsOf(const ReceptionCase& c) {
    ReceptionGoals goals;
    // A recording that begins inside the picture holds it cut; noise holds none.
    goals.status = c.path.startAt > 0 || c.path.transmissions == 0 ? 1 : 0;
    goals.pictures = size_t(c.path.transmissions);
    // Broadcast transmitters differ in where they put the content after the white.
    goals.lineStartTolerance = c.setup.form == SenderForm::broadcast ? 0.03 : 0.01;
    return goals;
}

// The row by its name in the test's listings.
void PrintTo(const ReceptionCase& c, std::ostream* out) { *out << c.name; }

class ReceptionCases : public testing::TestWithParam<ReceptionCase> {};

TEST_P(ReceptionCases, meets_the_goals_in_automatic_mode) {
    const ReceptionCase& c = GetParam();
    const ReceptionScore score = scoreReception(recordingOf(c));
    std::printf("%s: %s\n", c.name, describe(score).c_str());
    const std::string unmet = unmetGoals(score, goalsOf(c));
    EXPECT_EQ(unmet, "") << "olmar-rx said: " << score.messages;
}

INSTANTIATE_TEST_SUITE_P(Table, ReceptionCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ReceptionCase>& info) { return std::string(info.param.name); });

}  // namespace
