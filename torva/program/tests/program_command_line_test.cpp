// torva's command line: every option in both forms, the faults it names,
// and the transmit parameters of one run.
#include <gtest/gtest.h>

#include <initializer_list>

#include "torva_command_line.h"

namespace {

int parse(std::initializer_list<const char*> args, TorvaCommandLine& line, std::string& error) {
    std::vector<const char*> argv = {"torva"};
    argv.insert(argv.end(), args);
    return parseTorvaCommandLine(static_cast<int>(argv.size()), argv.data(), line, error);
}

TEST(TorvaCommandLine, defaults_without_arguments) {
    TorvaCommandLine options;
    std::string error;
    ASSERT_EQ(parse({}, options, error), 0);
    EXPECT_EQ(options.platform.audio, "default");
    EXPECT_EQ(options.platform.rate, 48000u);
    EXPECT_EQ(options.platform.waveform, Waveform::sine);
    EXPECT_FALSE(options.platform.realtime || options.run.testSignal || options.help || options.version);
    EXPECT_EQ(options.run.sendFile, "");
}


TEST(TorvaCommandLine, every_option_in_both_forms) {
    TorvaCommandLine options;
    std::string error;
    ASSERT_EQ(parse({"--audio", "out.wav", "--rate=44100", "--waveform", "square", "--ptt=/dev/ttyUSB0", "--modem",
                     "/dev/parport0", "--realtime", "--send", "PIC.001", "--help", "--version"},
                    options, error),
              0)
        << error;
    EXPECT_EQ(options.platform.audio, "out.wav");
    EXPECT_EQ(options.platform.rate, 44100u);
    EXPECT_EQ(options.platform.waveform, Waveform::square);
    EXPECT_EQ(options.platform.pttDevice, "/dev/ttyUSB0");
    EXPECT_EQ(options.platform.modemDevice, "/dev/parport0");
    EXPECT_TRUE(options.platform.realtime && options.help && options.version);
    EXPECT_EQ(options.run.sendFile, "PIC.001");

    TorvaCommandLine test;
    ASSERT_EQ(parse({"--test-signal", "--audio=-"}, test, error), 0);
    EXPECT_TRUE(test.run.testSignal);
    EXPECT_EQ(test.platform.audio, "-");
}


TEST(TorvaCommandLine, bad_arguments_are_named) {
    struct Case {
        std::initializer_list<const char*> args;
        const char* inError;
    };
    const Case cases[] = {
        {{"--rate", "7999"}, "8000 to 192000"},
        {{"--rate", "192001"}, "8000 to 192000"},
        {{"--rate", "48k"}, "--rate 48k"},
        {{"--rate", "99999999999999999999"}, "8000 to 192000"},
        {{"--waveform", "triangle"}, "sine or square"},
        {{"--audio"}, "--audio needs a value"},
        {{"--ptt="}, "--ptt needs a value"},
        {{"--realtime=yes"}, "takes no value"},
        {{"--loud"}, "unknown option --loud"},
        {{"picture.001"}, "unexpected argument picture.001"},
        {{"--send", "a.001", "--test-signal"}, "cannot be used together"},
    };
    for (const Case& c : cases) {
        TorvaCommandLine options;
        std::string error;
        EXPECT_EQ(parse(c.args, options, error), -1) << *c.args.begin();
        EXPECT_NE(error.find(c.inError), std::string::npos) << error;
    }
}


TEST(TorvaCommandLine, usage_names_every_option) {
    const std::string usage = torvaUsage();
    for (const char* option : {"--audio", "--rate", "--waveform", "--ptt", "--modem", "--realtime", "--send",
                               "--test-signal", "--help", "--version", "--settings", "--mode", "--lpm", "--white",
                               "--black", "--swing", "--apt-start", "--apt-stop"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}


TEST(TorvaCommandLine, transmit_parameters_for_one_run_with_their_ranges) {
    TorvaCommandLine options;
    std::string error;
    ASSERT_EQ(parse({"--send", "a.001", "--mode", "wefax288", "--lpm=60", "--white", "2400", "--black", "1600",
                     "--apt-start", "400", "--apt-stop", "500", "--settings", "my.cfg"},
                    options, error),
              0)
        << error;
    EXPECT_EQ(options.run.overrides.mode, &kWefax288);
    EXPECT_EQ(options.run.overrides.linesPerMinute, 60);
    EXPECT_EQ(options.run.overrides.whiteFrequency, 2400);
    EXPECT_EQ(options.run.overrides.blackFrequency, 1600);
    EXPECT_EQ(options.run.overrides.aptStart, 400);
    EXPECT_EQ(options.run.overrides.aptStop, 500);
    EXPECT_EQ(options.settingsFile, "my.cfg");

    struct Case {
        std::initializer_list<const char*> args;
        const char* inError;
    };
    const Case cases[] = {
        {{"--test-signal", "--lpm", "29"}, "30 to 480"},
        {{"--test-signal", "--lpm", "481"}, "30 to 480"},
        {{"--test-signal", "--white", "999"}, "1000 to 5000"},
        {{"--test-signal", "--white", "5001"}, "1000 to 5000"},
        {{"--test-signal", "--swing", "99"}, "100 to 900"},
        {{"--test-signal", "--swing", "901"}, "100 to 900"},
        {{"--test-signal", "--apt-start", "19"}, "20 to 700"},
        {{"--test-signal", "--apt-stop", "701"}, "20 to 700"},
        {{"--test-signal", "--apt-stop", "4x"}, "20 to 700"},
        {{"--test-signal", "--mode", "wefax120"}, "wefax576 and wefax288"},
        {{"--test-signal", "--black", "1500", "--swing", "800"}, "give one of them"},
        {{"--lpm", "120"}, "go with --send or --test-signal"},
    };
    for (const Case& c : cases) {
        TorvaCommandLine refused;
        EXPECT_EQ(parse(c.args, refused, error), -1) << *(c.args.begin() + 1);
        EXPECT_NE(error.find(c.inError), std::string::npos) << error;
    }
}


}  // namespace
