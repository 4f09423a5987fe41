#include "torva_settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "settings.h"

int loadTorvaParameters(const std::string& file, TorvaParameters& parameters, std::string& error) {
    // torva's loader takes a missing file for its defaults; a file named on
    // the command line must be there.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error = file + ": cannot open: " + std::strerror(errno);
        return -1;
    }
    ::close(descriptor);
    HardwareSettings hardware;
    TransmitParameters transmit;
    loadSettings(file, hardware, transmit);
    parameters.aptStart = transmit.aptStart;
    parameters.aptStop = transmit.aptStop;
    parameters.linesPerMinute = transmit.linesPerMinute;
    parameters.white = transmit.whiteFrequency;
    parameters.swing = transmit.frequencySwing;
    return 0;
}
