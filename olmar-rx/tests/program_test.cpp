// The olmar-rx program as a user runs it: files in, files out, exit status
// and the one-line refusals.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "file_bytes.h"
#include "run_program.h"
#include "rx_test_support.h"

namespace {

// The status starts at -1, so a run that was never filled in can't pass for a success (0) or a
// refusal (1).
struct ProgramRun {
    int status = -1;
    std::string errors;
};

// The program run in folder with arguments as the shell reads them; what it
// writes to standard error is taken, standard output is dropped.
ProgramRun runRx(const TemporaryFolder& folder, const std::string& arguments, const std::string& input = "") {
    // The cd lets the tests name files relative to their own folder. The arguments go in unquoted
    // so that the shell splits them, which means a caller must quote a path itself, as the tests
    // do with sent().wav. Without an input file, standard input is /dev/null, so a run can't wait
    // on a terminal.
    std::string command = "cd " + shellQuoted(folder.path().string()) + " && " + shellQuoted(OLMAR_RX_EXECUTABLE) + " " +
                          arguments + (input.empty() ? " </dev/null" : " <" + shellQuoted(input));
    // The order of the redirections matters: standard error is first pointed at the captured
    // output, and only then is standard output dropped. The other way round, both would go to
    // /dev/null and errors would always be empty.
    const RunResult result = runShellCommand(command + " 2>&1 >/dev/null");
    return {result.status, result.output};
}

// At torva's default 240 lines per minute a line lasts 0.25 s, so the 60 lines take 15 s.
constexpr int kWidth = 200, kLines = 60;

// One transmission of torva's, as a WAV file, shared by the tests.
struct Sent {
    // Must stay the first member: wav and fastStart are initialised from it, and members are built
    // in the order of their declaration.
    TemporaryFolder folder;
    ReceivedPicture source = testPattern(kWidth, kLines);
    std::string wav = folder.file("sent.wav");
    std::string fastStart = folder.file("fast-start.wav");
    // Failures here are recorded with EXPECT, since a constructor can't use the ASSERT macros;
    // they count against whichever test calls sent() first.
    Sent() {
        writeFaxPicture(source, folder.file("picture"));
        EXPECT_EQ(renderWithTorva(folder.file("picture.001"), wav, {}), 0);
        TorvaRender render;
        render.aptStart = 500;
        EXPECT_EQ(renderWithTorva(folder.file("picture.001"), fastStart, render), 0);
    }
};

// Both renders are made on the first call and reused afterwards, so the tests must treat the files
// as read-only and send their output to folders of their own.
const Sent& sent() {
    // Destroyed when the test program ends, and its folder with it.
    static const Sent once;
    return once;
}

TEST(Program, receives_a_file_into_a_fax_picture_file_and_a_png) {
    TemporaryFolder folder;
    std::filesystem::copy_file(sent().wav, folder.file("pass.wav"));
    const ProgramRun run = runRx(folder, "--pixels 200 pass.wav");
    EXPECT_EQ(run.status, 0) << run.errors;
    // Progress is for a terminal; a log gets the one summary line of the picture.
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    for (const char* part : {"picture 1 of 1", "torva's phasing, APT alternation", "240 lpm", "60 lines",
                             "wrote pass-rx.001 and pass-rx.png", "ended by the APT stop tone"})
        EXPECT_NE(run.errors.find(part), std::string::npos) << part << ": " << run.errors;
    const ReceivedPicture received = readFaxPicture(folder.file("pass-rx.001"));
    EXPECT_EQ(received.lines, kLines);
    EXPECT_LE(compare(received, sent().source).meanError, 2.0);
    const std::vector<uint8_t> png = readBytes(folder.file("pass-rx.png"));
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    // Nothing temporary is left beside them.
    int files = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder.path())) ++files;
    EXPECT_EQ(files, 3);  // pass.wav, pass-rx.001, pass-rx.png
}

TEST(Program, never_writes_over_a_file_unless_forced) {
    TemporaryFolder folder;
    // Only one of the two outputs exists beforehand. The refusal must leave it untouched and must
    // not write the other one either, which shows that the names are checked before anything is
    // written.
    writeBytes(folder.file("out.png"), {'m', 'i', 'n', 'e'});
    ProgramRun run = runRx(folder, "--pixels 200 '" + sent().wav + "' out");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("out.png: exists"), std::string::npos) << run.errors;
    EXPECT_EQ(readBytes(folder.file("out.png")), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
    EXPECT_FALSE(std::filesystem::exists(folder.file("out.001")));
    run = runRx(folder, "--force --pixels 200 '" + sent().wav + "' out");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(readFaxPicture(folder.file("out.001")).lines, kLines);
}

TEST(Program, reads_a_wav_stream_of_unknown_length_on_standard_input) {
    TemporaryFolder folder;
    std::vector<uint8_t> bytes = readBytes(sent().wav);
    // Both fills, 0 and 0xFFFFFFFF as a size, are what writers leave in a header when they can't
    // seek back to complete it. All 60 lines must still arrive, so the reader has to go by the end
    // of the stream and not by the sizes.
    for (uint8_t fill : {0x00, 0xFF}) {
        // torva's 44-byte header: RIFF size at 4, data size at 40.
        for (size_t at : {4u, 40u})
            for (size_t i = 0; i < 4; ++i) bytes[at + i] = fill;
        writeBytes(folder.file("stream.wav"), bytes);
        // Gives piped0 and piped255, so the second round doesn't meet the files of the first and
        // get refused.
        const std::string name = "piped" + std::to_string(fill);
        const ProgramRun run = runRx(folder, "--pixels 200 - " + name, folder.file("stream.wav"));
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(readFaxPicture(folder.file(name + ".001")).lines, kLines) << int(fill);
    }
}

TEST(Program, takes_the_channel_asked) {
    TemporaryFolder folder;
    const Audio mono = readAudio(sent().wav);
    // Stereo: silence left, the transmission right.
    std::vector<float> frames(mono.samples.size() * 2, 0.0f);
    // Samples are interleaved: frame i has its left sample at 2 * i and its right one at 2 * i +
    // 1.
    for (size_t i = 0; i < mono.samples.size(); ++i) frames[2 * i + 1] = mono.samples[i];
    SF_INFO info{};
    info.samplerate = int(mono.rate);
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(folder.file("stereo.flac").c_str(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr);
    sf_writef_float(out, frames.data(), sf_count_t(mono.samples.size()));
    // Closing completes the file; it has to happen before the program opens it.
    sf_close(out);
    // Without --channel the silent left channel is read, so the run fails although the right one
    // holds a picture. Channels count from 1, hence 2 for the right.
    EXPECT_EQ(runRx(folder, "--pixels 200 stereo.flac left").status, 1);
    EXPECT_EQ(runRx(folder, "--pixels 200 --channel 2 stereo.flac right").status, 0);
    EXPECT_EQ(readFaxPicture(folder.file("right.001")).lines, kLines);
    const ProgramRun third = runRx(folder, "--channel 3 stereo.flac third");
    EXPECT_EQ(third.status, 1);
    EXPECT_NE(third.errors.find("no channel 3"), std::string::npos) << third.errors;
}

TEST(Program, mode_torva_takes_the_settings_of_a_torva_cfg) {
    TemporaryFolder folder;
    TorvaRender settings;
    settings.aptStart = 500;
    // Differs from torva's defaults in the start tone alone, so the two runs below differ just in
    // whether the program is told of 500 Hz.
    writeTorvaSettings(folder.file("station.cfg"), settings);
    // torva's default start tone is 200 Hz: the 500 Hz one is not it.
    EXPECT_EQ(runRx(folder, "--mode torva --pixels 200 '" + sent().fastStart + "' a").status, 1);
    const ProgramRun run = runRx(folder, "--mode torva --settings station.cfg --pixels 200 '" + sent().fastStart + "' b");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(readFaxPicture(folder.file("b.001")).lines, kLines);
    EXPECT_EQ(runRx(folder, "--mode torva --settings missing.cfg x.wav").status, 1);
}

TEST(Program, keeps_what_came_of_a_cut_off_recording_and_says_so) {
    TemporaryFolder folder;
    Audio audio = readAudio(sent().wav);
    // Cut in the middle of the picture (it starts at about 28 s and lasts 15 s).
    audio.samples.resize(size_t(36 * audio.rate));
    writeAudio(folder.file("cut.wav"), audio);
    const ProgramRun run = runRx(folder, "--pixels 200 cut.wav");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("ends inside the picture"), std::string::npos) << run.errors;
    const ReceivedPicture received = readFaxPicture(folder.file("cut-rx.001"));
    EXPECT_GT(received.lines, 20);
    EXPECT_LT(received.lines, kLines);
    EXPECT_TRUE(std::filesystem::exists(folder.file("cut-rx.png")));
}

TEST(Program, writes_no_strip_of_a_few_lines_and_names_each_picture_of_a_recording) {
    TemporaryFolder folder;
    const Audio transmission = readAudio(sent().wav);
    // Cut a second and a half into the picture (it starts at about 28 s,
    // four lines a second): a strip, not a picture.
    Audio strip = transmission;
    strip.samples.resize(size_t(29.5 * strip.rate));
    writeAudio(folder.file("strip.wav"), strip);
    ProgramRun run = runRx(folder, "--pixels 200 strip.wav");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("not written"), std::string::npos) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(folder.file("strip-rx.001")));
    // Two transmissions back to back: one pair of files each, numbered.
    Audio two = transmission;
    two.samples.insert(two.samples.end(), transmission.samples.begin(), transmission.samples.end());
    writeAudio(folder.file("two.wav"), two);
    run = runRx(folder, "--pixels 200 two.wav");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 2) << run.errors;
    for (const char* name : {"two-rx-1.001", "two-rx-2.001"}) EXPECT_EQ(readFaxPicture(folder.file(name)).lines, kLines) << name;
    EXPECT_FALSE(std::filesystem::exists(folder.file("two-rx.001")));
    // Pictures are written as they are received: when the second's names
    // are taken, the first is written and told, the second refused.
    std::filesystem::remove(folder.file("two-rx-1.001"));
    std::filesystem::remove(folder.file("two-rx-1.png"));
    run = runRx(folder, "--pixels 200 two.wav");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("picture 1 of 2"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("two-rx-2.001: exists"), std::string::npos) << run.errors;
    EXPECT_EQ(readFaxPicture(folder.file("two-rx-1.001")).lines, kLines);
}

TEST(Program, refuses_what_holds_no_picture) {
    TemporaryFolder folder;
    writeBytes(folder.file("notes.txt"), {'h', 'e', 'l', 'l', 'o', '\n'});
    Audio silence{11025, std::vector<float>(11025 * 10, 0.0f)};
    writeAudio(folder.file("silence.wav"), silence);
    // A white carrier with a picture-like wobble, but no start tone.
    Audio carrier{11025, {}};
    double phase = 0;
    for (int i = 0; i < 11025 * 20; ++i) {
        phase += 2 * 3.14159265358979 * (2000 + 300 * std::sin(i * 0.001)) / 11025;
        carrier.samples.push_back(float(0.5 * std::sin(phase)));
    }
    writeAudio(folder.file("carrier.wav"), carrier);
    const struct {
        std::string arguments, message;
    } cases[] = {
        {"notes.txt", "not an audio file"},
        {"nothing.wav", "cannot open"},
        {"silence.wav", "no signal"},
        {"carrier.wav", "no transmission found"},
        {"--mode fast silence.wav", "--mode: fast"},
        {"--lpm 1000 silence.wav", "--lpm"},
        {"--bogus silence.wav", "unknown option --bogus"},
        {"", "give one INPUT"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runRx(folder, c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.arguments << ": " << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << c.arguments << ": " << run.errors;
    }
    for (const char* name : {"notes", "silence", "carrier"}) {
        EXPECT_FALSE(std::filesystem::exists(folder.file(std::string(name) + "-rx.001"))) << name;
        EXPECT_FALSE(std::filesystem::exists(folder.file(std::string(name) + "-rx.png"))) << name;
    }
    EXPECT_EQ(runRx(folder, "--help").status, 0);
    // -h as in kavrel and dunmik.
    const std::string rx = shellQuoted(OLMAR_RX_EXECUTABLE);
    const RunResult help = runShellCommand(rx + " --help"), shortHelp = runShellCommand(rx + " -h");
    EXPECT_EQ(shortHelp.status, 0);
    EXPECT_EQ(shortHelp.output, help.output);
}

}  // namespace
