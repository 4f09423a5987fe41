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
                               "--test-signal", "--help", "--version"})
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
        ASSERT_TRUE(platform.pc && platform.audio && platform.ptt);
        EXPECT_FALSE(platform.modem);
        platform.pc->steadyTone(1000);
        platform.pc->waitMilliseconds(100);  // advances virtual time itself
        EXPECT_GT(platform.pc->now(), 0u);
    }
    EXPECT_GT(std::filesystem::file_size(path), 44u + 2 * 4800u);
    std::filesystem::remove(path);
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
