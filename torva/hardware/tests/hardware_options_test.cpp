// torva's command line and the platform it builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>

#include "platform_options.h"

namespace {

int parse(std::initializer_list<const char*> args, PlatformOptions& options, std::string& error) {
    std::vector<const char*> argv = {"torva"};
    argv.insert(argv.end(), args);
    return parsePlatformOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(PlatformOptions, defaults_without_arguments) {
    PlatformOptions options;
    std::string error;
    ASSERT_EQ(parse({}, options, error), 0);
    EXPECT_EQ(options.audio, "default");
    EXPECT_EQ(options.rate, 48000u);
    EXPECT_EQ(options.waveform, Waveform::sine);
    EXPECT_FALSE(options.realtime || options.testSignal || options.help || options.version);
    EXPECT_EQ(options.sendFile, "");
}

TEST(PlatformOptions, every_option_in_both_forms) {
    PlatformOptions options;
    std::string error;
    ASSERT_EQ(parse({"--audio", "out.wav", "--rate=44100", "--waveform", "square", "--ptt=/dev/ttyUSB0", "--modem",
                     "/dev/parport0", "--realtime", "--send", "PIC.001", "--help", "--version"},
                    options, error),
              0)
        << error;
    EXPECT_EQ(options.audio, "out.wav");
    EXPECT_EQ(options.rate, 44100u);
    EXPECT_EQ(options.waveform, Waveform::square);
    EXPECT_EQ(options.pttDevice, "/dev/ttyUSB0");
    EXPECT_EQ(options.modemDevice, "/dev/parport0");
    EXPECT_TRUE(options.realtime && options.help && options.version);
    EXPECT_EQ(options.sendFile, "PIC.001");

    PlatformOptions test;
    ASSERT_EQ(parse({"--test-signal", "--audio=-"}, test, error), 0);
    EXPECT_TRUE(test.testSignal);
    EXPECT_EQ(test.audio, "-");
}

TEST(PlatformOptions, bad_arguments_are_named) {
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
        PlatformOptions options;
        std::string error;
        EXPECT_EQ(parse(c.args, options, error), -1) << *c.args.begin();
        EXPECT_NE(error.find(c.inError), std::string::npos) << error;
    }
}

TEST(PlatformOptions, usage_names_every_option) {
    const std::string usage = platformUsage();
    for (const char* option : {"--audio", "--rate", "--waveform", "--ptt", "--modem", "--realtime", "--send",
                               "--test-signal", "--help", "--version", "--settings", "--mode", "--lpm", "--white",
                               "--black", "--swing", "--apt-start", "--apt-stop"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(BuildPlatform, audio_file_renders_without_a_thread) {
    const auto path = std::filesystem::temp_directory_path() / ("olmar_platform_" + std::to_string(getpid()) + ".WAV");
    PlatformOptions options;
    options.audio = path.string();
    {
        Platform platform;
        const PlatformStatus built = buildPlatform(options, nullptr, platform);
        ASSERT_TRUE(built.ok()) << built.text;
        ASSERT_TRUE(platform.pc && platform.audio);
        EXPECT_FALSE(platform.ptt) << "a file rendered as fast as possible keys no transmitter";
        EXPECT_FALSE(platform.modem);
        platform.pc->steadyTone(1000);
        platform.pc->waitMilliseconds(100);  // advances virtual time itself
        EXPECT_GT(platform.pc->now(), 0u);
    }
    EXPECT_GT(std::filesystem::file_size(path), 44u + 2 * 4800u);
    std::filesystem::remove(path);
}

// The transmitter is keyed only when the signal goes out in real time.
TEST(BuildPlatform, the_transmitter_is_keyed_only_on_the_air) {
    struct Case {
        const char* audio;
        bool realtime;
        const char* ptt;
        bool keyed;
    };
    const Case cases[] = {
        {"default", false, "", true},   {"out.wav", false, "", false}, {"-", false, "", false},
        {"out.wav", true, "", true},    {"-", true, "", true},         {"out.wav", false, "/dev/ttyUSB0", true},
    };
    for (const Case& c : cases) {
        PlatformOptions options;
        options.audio = c.audio;
        options.realtime = c.realtime;
        options.pttDevice = c.ptt;
        EXPECT_EQ(keysTransmitter(options), c.keyed) << c.audio << " realtime " << c.realtime << " ptt " << c.ptt;
    }
    // On the air the key's device is there (opened at its first use); a key
    // line named outright is opened at once, also for a file.
    const auto path = std::filesystem::temp_directory_path() / ("olmar_onair_" + std::to_string(getpid()) + ".wav");
    PlatformOptions realtime;
    realtime.audio = path.string();
    realtime.realtime = true;
    {
        Platform platform;
        const PlatformStatus built = buildPlatform(realtime, nullptr, platform);
        ASSERT_TRUE(built.ok()) << built.text;
        EXPECT_TRUE(platform.ptt);
    }
    std::filesystem::remove(path);
    PlatformOptions named;
    named.audio = path.string();
    named.pttDevice = "/nonexistent/ttyUSB8";
    Platform refused;
    const PlatformStatus failed = buildPlatform(named, nullptr, refused);
    EXPECT_FALSE(failed.ok());
    EXPECT_NE(failed.text.find("/nonexistent/ttyUSB8"), std::string::npos) << failed.text;
}

TEST(PlatformOptions, transmit_parameters_for_one_run_with_their_ranges) {
    PlatformOptions options;
    std::string error;
    ASSERT_EQ(parse({"--send", "a.001", "--mode", "wefax288", "--lpm=60", "--white", "2400", "--black", "1600",
                     "--apt-start", "400", "--apt-stop", "500", "--settings", "my.cfg"},
                    options, error),
              0)
        << error;
    EXPECT_EQ(options.overrides.mode, &kWefax288);
    EXPECT_EQ(options.overrides.linesPerMinute, 60);
    EXPECT_EQ(options.overrides.whiteFrequency, 2400);
    EXPECT_EQ(options.overrides.blackFrequency, 1600);
    EXPECT_EQ(options.overrides.aptStart, 400);
    EXPECT_EQ(options.overrides.aptStop, 500);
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
        PlatformOptions refused;
        EXPECT_EQ(parse(c.args, refused, error), -1) << *(c.args.begin() + 1);
        EXPECT_NE(error.find(c.inError), std::string::npos) << error;
    }
}

TEST(BuildPlatform, device_failures_name_the_alternatives) {
    struct Case {
        PlatformOptions options;
        const char* inError;
    };
    PlatformOptions badPtt;
    badPtt.audio = "unused.wav";
    badPtt.pttDevice = "/nonexistent/ttyUSB9";
    PlatformOptions badModem;
    badModem.audio = "unused.wav";
    badModem.modemDevice = "/nonexistent/parport9";
    PlatformOptions badSound;
    badSound.audio = "no such sound device 42";
    const Case cases[] = {
        {badPtt, "--ptt"},
        {badModem, "/nonexistent/parport9"},
        {badSound, "--audio FILE.wav"},
    };
    for (const Case& c : cases) {
        Platform platform;
        const PlatformStatus built = buildPlatform(c.options, nullptr, platform);
        EXPECT_FALSE(built.ok());
        EXPECT_NE(built.text.find(c.inError), std::string::npos) << built.text;
        EXPECT_FALSE(platform.pc);
    }
    EXPECT_FALSE(std::filesystem::exists("unused.wav"));  // no file is left behind by a failed start
}

}  // namespace
