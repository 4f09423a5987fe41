// TorvaSession: the program-wide records of torva, handed to the commands
// instead of living in globals so that tests can run a whole session on a
// simulated PC and a scripted keyboard.
#pragma once

#include <functional>
#include <string>

#include "settings_file.h"
#include "text_console.h"
#include "text_windows.h"
#include "pc_hardware.h"
#include "platform_status.h"
#include "fax_file.h"
#include "fax_header.h"

struct TorvaSession {
    TorvaSession(PcHardware& hardware_, TextConsole& console_, WindowStack& windows_)
        : hardware(hardware_), console(console_), windows(windows_) {}

    PcHardware& hardware;
    TextConsole& console;
    WindowStack& windows;

    HardwareSettings hardwareSettings;
    TransmitParameters transmitParameters;
    int timerSpeed = 0;  // the measured timer figure shown on the main screen

    // The chosen picture: currentPictureFile is 0 while pictureFile is open
    // and usable, otherwise the negative code of why not (none chosen yet: -6).
    int currentPictureFile = messageChooseFileFirst;
    FaxFile pictureFile;
    FaxFileInfo pictureInfo;
    std::string pictureFileName;  // the name last chosen, relative to the current directory

    // False when the signal is rendered into a file or stream as fast as it
    // can be, which never touches the transmitter's key line.
    bool onTheAir = true;
    // The sample rate of the audio, for refusing tones it cannot carry; 0: no limit.
    unsigned sampleRate = 0;
    std::string settingsFile;  // the path of TORVA.CFG (settings_location.h)
    // Whether the platform can carry a transmission with the key line of
    // pttPort now (the audio output works, the key line opens); empty: it can.
    std::function<PlatformStatus(uint16_t pttPort)> readyToTransmit;
};
