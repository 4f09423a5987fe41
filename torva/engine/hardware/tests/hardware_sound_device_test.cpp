// The sound device path. Machines without a sound device (CI) skip, saying so.
#include <gtest/gtest.h>

#include <vector>

#include "portaudio_sink.h"
#include "simulated_pc.h"

namespace {

TEST(SoundDevice, PlaysATenthOfASecondOnTheDefaultDevice) {
    std::string error;
    auto device = openSoundDevice("default", 48000, error);
    if (!device) GTEST_SKIP() << "no sound device to test with: " << error;
    EXPECT_TRUE(device->pacesTime());
    MachineOptions options;
    options.pacing = Pacing::soundDevice;
    SimulatedPc pc(device.get(), nullptr, options);
    pc.start();
    pc.steadyTone(1000);
    pc.waitMilliseconds(100);
    pc.speakerOff();
    pc.stop();
    EXPECT_EQ(device->error(), "");
}

TEST(SoundDevice, UnknownDeviceNamesTheAlternatives) {
    std::string error;
    auto device = openSoundDevice("no such device 42", 48000, error);
    EXPECT_FALSE(device);
    EXPECT_NE(error.find("--audio FILE.wav"), std::string::npos) << error;
    EXPECT_NE(error.find("--audio -"), std::string::npos) << error;
}

}  // namespace
