// The platform torva's options ask for: the audio target, the devices, the key.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform_options.h"

namespace {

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
