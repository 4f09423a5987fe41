// The sound device path. Machines without a sound device (CI) skip, saying so.
#include <gtest/gtest.h>

#include <vector>

#include "portaudio_sink.h"
#include "simulated_pc.h"

namespace {

TEST(SoundDevice, plays_a_tenth_of_a_second_on_the_default_device) {
    std::unique_ptr<AudioSink> device;
    const PlatformStatus error = openSoundDevice("default", 48000, device);
    if (!device) GTEST_SKIP() << "no sound device to test with: " << error.text;
    EXPECT_TRUE(device->pacesTime());
    MachineOptions options;
    options.pacing = Pacing::soundDevice;
    SimulatedPc pc(device.get(), nullptr, options);
    pc.start();
    pc.steadyTone(1000);
    pc.waitMilliseconds(100);
    pc.speakerOff();
    pc.stop();
    EXPECT_EQ(device->status().text, "");
}

TEST(SoundDevice, unknown_device_names_the_alternatives) {
    std::unique_ptr<AudioSink> device;
    const PlatformStatus error = openSoundDevice("no such device 42", 48000, device);
    EXPECT_FALSE(device);
    EXPECT_NE(error.text.find("--audio FILE.wav"), std::string::npos) << error.text;
    EXPECT_NE(error.text.find("--audio -"), std::string::npos) << error.text;
}

}  // namespace
