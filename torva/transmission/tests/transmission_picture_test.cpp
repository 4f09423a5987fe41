// What goes into the ring and onto the screen: progress marks, lines that
// decode short, records that do not fit, refusals, and the headless runner.
#include "cp437.h"
#include "headless_modes.h"
#include "transmission.h"
#include "transmission_fixture.h"
#include "tone_clock.h"

namespace {

constexpr int kBarRow = 14, kBarFirstColumn = 10;  // box (8, 13, 72, 15), bar at (3, 2)
constexpr uint8_t kMark = 177;

int marksOnScreen(const TextConsole& console) {
    int marks = 0;
    for (int column = kBarFirstColumn; column < kBarFirstColumn + 60; ++column)
        marks += console.cell(column, kBarRow).character == kMark;
    return marks;
}

// Checks the marks before each line's progress step, and counts them when
// the picture is over (before the APT stop status covers part of the bar).
class MarkCounter final : public TransmissionMonitor {
public:
    explicit MarkCounter(const TextConsole& console) : console_(console) {}
    void lineHandedOver(int line, int lineCount) override {
        if (marksOnScreen(console_) != marksDue) ++wrongSteps;
        // A mark is due whenever line * 60 / lineCount grows.
        marksDue += int64_t{line} * 60 / lineCount > int64_t{line - 1} * 60 / lineCount;
    }
    void stage(TransmissionStage stage) override {
        if (stage == TransmissionStage::blackCarrier && marksAtEnd < 0) marksAtEnd = marksOnScreen(console_);
    }
    int marksAtEnd = -1;
    int wrongSteps = 0;
    int marksDue = 0;

private:
    const TextConsole& console_;
};

struct MarksCase {
    int lines;
    int marks;
};
void PrintTo(const MarksCase& c, std::ostream* out) { *out << c.lines << "_lines_" << c.marks << "_marks"; }

class ProgressMarks : public TransmissionTest, public ::testing::WithParamInterface<MarksCase> {};

TEST_P(ProgressMarks, fill_the_bar_as_the_lines_go_out) {
    const MarksCase c = GetParam();
    pc.recordWrites(false);
    session.transmitParameters.linesPerMinute = 240;
    writeVersion33(path("marks.001"), 30, c.lines, false, [](int, int x) { return uint8_t(x % 16); });
    choosePicture(path("marks.001"));
    MarkCounter counter(console);
    EXPECT_EQ(runPictureTransmission(session, &counter), TransmissionResult::sent);
    EXPECT_EQ(counter.marksAtEnd, c.marks);
    EXPECT_EQ(counter.wrongSteps, 0);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ProgressMarks,
                         ::testing::Values(MarksCase{1000, 60}, MarksCase{30, 30}, MarksCase{61, 60},
                                           MarksCase{1, 1}));

// Version 2.5 lines of 16 greys: a run of value bytes p, p (Samples 4p).
std::vector<uint8_t> runOfGrey(int valueBytes, int grey) {
    return {static_cast<uint8_t>(0x80 + valueBytes), static_cast<uint8_t>(grey * 17)};
}

TEST_F(TransmissionTest, line_decoding_short_keeps_the_tail_of_the_line_eight_lines_earlier) {
    constexpr int kWidth = 50;  // phasing margin 2
    std::vector<std::vector<uint8_t>> records;
    for (int line = 0; line < 12; ++line) records.push_back(runOfGrey(kWidth / 2, line + 1));
    records[2] = runOfGrey(10, 14);  // 20 pixels: the slot held a phasing line
    records[9] = runOfGrey(10, 15);  // 20 pixels: the slot held picture line 1
    writeVersion25(path("short.fax"), kWidth, records);
    choosePicture(path("short.fax"));
    sendPicture(session);

    const std::vector<OutputWrite> data = writesOf(OutputKind::printerData);
    const size_t picture = 1 + 2000 + 1 + 25 * kWidth;
    auto sample = [&](int line, int x) { return data[picture + line * kWidth + x].value; };
    for (int x = 0; x < 20; ++x) {
        EXPECT_EQ(sample(2, x), 56);
        EXPECT_EQ(sample(9, x), 60);
    }
    for (int x = 20; x < kWidth; ++x) {
        EXPECT_EQ(sample(2, x), x >= kWidth - 2 ? 63 : 0) << x;  // the phasing line's tail
        EXPECT_EQ(sample(9, x), 8) << x;                          // picture line 1's tail
    }
    EXPECT_EQ(sample(10, 30), 44);
}

TEST_F(TransmissionTest, record_longer_than_the_line_ends_the_picture_and_the_tail_follows) {
    constexpr int kWidth = 40;
    std::vector<std::vector<uint8_t>> records(6, runOfGrey(kWidth / 2, 3));
    records[3] = std::vector<uint8_t>(kWidth + 1, 0x01);  // more bytes than the record buffer holds
    writeVersion25(path("long.fax"), kWidth, records);
    choosePicture(path("long.fax"));
    sendPicture(session);

    const std::vector<OutputWrite> data = writesOf(OutputKind::printerData);
    ASSERT_EQ(data.size(), 1 + 2000 + 1 + (25 + 3) * kWidth + 1 + 3000 + 1u);
    EXPECT_EQ(data[1 + 2000 + 1 + 27 * kWidth].value, 12);
    EXPECT_EQ(writesOf(OutputKind::modemControl).back().value, 0);
}

TEST_F(TransmissionTest, send_without_a_picture_shows_the_message_and_opens_no_box) {
    sendPicture(session);
    EXPECT_TRUE(pc.writes().empty());
    EXPECT_EQ(keys.exhaustedReads(), 1);  // the message waited for its key
    EXPECT_EQ(windows.depth(), 0u);
}

// Reads the box's text row when the refusal waits for its key.
class RowReader final : public KeySource {
public:
    explicit RowReader(const TextConsole& console) : console_(console) {}
    int readKey() override {
        std::string codes;
        for (int column = 10; column <= 70; ++column) codes += static_cast<char>(console_.cell(column, kBarRow).character);
        row = cp437ToUtf8(codes);
        return 13;
    }
    bool keyWaiting() override { return false; }
    std::string row;

private:
    const TextConsole& console_;
};

TEST_F(TransmissionTest, line_rate_the_sample_clock_cannot_make_is_refused_before_keying) {
    writeVersion33(path("narrow.001"), 36, 4, false, [](int, int) { return uint8_t(7); });
    choosePicture(path("narrow.001"));
    session.transmitParameters.linesPerMinute = 30;  // 66287 counts per Sample
    RowReader reader(console);
    console.setKeySource(&reader);
    EXPECT_EQ(runPictureTransmission(session, nullptr), TransmissionResult::lineRateImpossible);
    EXPECT_TRUE(pc.writes().empty());  // not keyed, no tone
    EXPECT_NE(reader.row.find(kLineRateImpossibleText), std::string::npos) << reader.row;
    EXPECT_EQ(windows.depth(), 0u);
}

TEST_F(TransmissionTest, same_file_goes_out_again_from_its_first_record) {
    writeVersion33(path("twice.001"), 30, 3, false, [](int line, int) { return uint8_t(line + 5); });
    choosePicture(path("twice.001"));
    sendPicture(session);
    const std::vector<OutputWrite> first = writesOf(OutputKind::printerData);
    pc.clearWrites();
    sendPicture(session);
    const std::vector<OutputWrite> second = writesOf(OutputKind::printerData);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i].value, second[i].value) << i;
}

TEST_F(TransmissionTest, headless_send_sends_the_file_and_succeeds) {
    writeVersion33(path("ok.001"), 30, 5, true, [](int line, int x) { return uint8_t(line * 7 + x); });
    pc.setKeySource(&headlessKeySource());
    choosePicture(path("ok.001"));
    EXPECT_EQ(runSendMode(session, pc, nullptr), 0);
    const std::vector<OutputWrite> ptt = writesOf(OutputKind::modemControl);
    ASSERT_EQ(ptt.size(), 2u);
    EXPECT_EQ(ptt.back().value, 0);
    EXPECT_EQ(writesOf(OutputKind::printerData).size(), 1 + 2000 + 1 + 30u * 30 + 1 + 3000 + 1);
}

TEST_F(TransmissionTest, headless_send_refuses_a_file_it_cannot_use) {
    pc.setKeySource(&headlessKeySource());
    EXPECT_EQ(openPicture(path("missing.001"), session.pictureFile, session.pictureInfo), -1);
    writeVersion25(path("bad.fax"), 40, {});
    FILE* out = std::fopen(path("bad.fax").c_str(), "r+b");
    ASSERT_NE(out, nullptr);
    std::fputc('X', out);  // the magic no longer matches
    std::fclose(out);
    EXPECT_EQ(openPicture(path("bad.fax"), session.pictureFile, session.pictureInfo), -1);
    EXPECT_TRUE(pc.writes().empty());
}

TEST_F(TransmissionTest, a_picture_whose_records_end_early_says_so_and_fails) {
    writeVersion33(path("cut.001"), 30, 12, false, [](int line, int x) { return uint8_t(line + x); });
    const auto size = std::filesystem::file_size(path("cut.001"));
    // The end marker and a part of the last record go: the last line is cut short.
    std::filesystem::resize_file(path("cut.001"), size - 8 - 5);
    pc.setKeySource(&headlessKeySource());
    choosePicture(path("cut.001"));
    session.pictureFileName = "cut.001";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runSendMode(session, pc, nullptr), 1);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("the picture is damaged: a line record is cut short, too long or missing; 12 of its 12 "
                       "lines went out"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("torva: APT stop tone"), std::string::npos) << "the tail still goes out\n" << log;
    EXPECT_EQ(log.find("cut.001 sent"), std::string::npos) << log;
}

// Above half the sample rate a tone would go out as its alias.
TEST_F(TransmissionTest, a_tone_the_sample_rate_cannot_carry_is_refused_before_keying) {
    writeVersion33(path("tone.001"), 30, 3, false, [](int, int) { return uint8_t(7); });
    choosePicture(path("tone.001"));
    session.hardwareSettings.modemPort = 0;  // the speaker path makes tones
    session.transmitParameters.whiteFrequency = 5000;
    session.sampleRate = 8000;
    keys.press(13);  // answers the refusal
    EXPECT_EQ(runPictureTransmission(session, nullptr), TransmissionResult::toneAboveNyquist);
    keys.press(13);
    EXPECT_EQ(runTestTransmission(session, nullptr), TransmissionResult::toneAboveNyquist);
    EXPECT_TRUE(pc.writes().empty());  // not keyed, no tone
    EXPECT_EQ(windows.depth(), 0u);
    EXPECT_EQ(highestTone(session.hardwareSettings, session.transmitParameters), 5014u);  // 1193182 / 238, rounded up
    EXPECT_EQ(rateForTone(5014), 10029u);
    session.sampleRate = 10029;
    session.transmitParameters.linesPerMinute = 240;
    pc.setKeySource(&headlessKeySource());
    EXPECT_EQ(runTestTransmission(session, nullptr), TransmissionResult::sent);
}

}  // namespace
