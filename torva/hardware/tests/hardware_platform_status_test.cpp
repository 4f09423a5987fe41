// The platform's one reporter: failures told on the thread that connected
// it at once, failures from other threads held until that thread asks, and
// standard error when no reporter is connected.
#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "hardware_test_support.h"
#include "platform_status.h"

namespace {

TEST(PlatformReporter, tells_a_failure_on_its_own_thread_at_once) {
    ToldFailures told;
    reportPlatformFailure(platformFailure(ENODEV, "transmitter key: no device"));
    ASSERT_EQ(told.texts.size(), 1u);
    EXPECT_EQ(told.texts[0], "transmitter key: no device");
}

TEST(PlatformReporter, holds_failures_of_other_threads_until_its_thread_asks) {
    ToldFailures told;
    std::thread machine([] { reportPlatformFailure(platformFailure(EIO, "sound device: gone")); });
    machine.join();
    EXPECT_TRUE(told.texts.empty());
    tellWaitingPlatformFailures();
    ASSERT_EQ(told.texts.size(), 1u);
    EXPECT_EQ(told.texts[0], "sound device: gone");
    tellWaitingPlatformFailures();
    EXPECT_EQ(told.texts.size(), 1u);  // told once
}

TEST(PlatformReporter, tells_what_still_waits_before_it_is_disconnected) {
    std::vector<std::string> texts;
    {
        ToldFailures told;
        std::thread machine([] { reportPlatformFailure(platformFailure(EIO, "modem port: gone")); });
        machine.join();
        setPlatformReporter([&texts](const PlatformStatus& failure) { texts.push_back(failure.text); });
        EXPECT_EQ(told.texts, std::vector<std::string>{"modem port: gone"});
    }
    EXPECT_TRUE(texts.empty());
}

TEST(PlatformReporter, writes_to_standard_error_without_a_reporter) {
    testing::internal::CaptureStderr();
    reportPlatformFailure(platformFailure(ENOENT, "cannot create the audio file x.wav: No such file or directory"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "torva: cannot create the audio file x.wav: No such file or directory\n");
}

TEST(PlatformStatus, success_carries_no_error_and_no_text) {
    const PlatformStatus success;
    EXPECT_TRUE(success.ok());
    EXPECT_EQ(success.text, "");
    const PlatformStatus failure = platformFailure(EBUSY, "busy");
    EXPECT_FALSE(failure.ok());
    EXPECT_EQ(failure.error, EBUSY);
}

}  // namespace
