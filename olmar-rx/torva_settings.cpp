#include "torva_settings.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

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
    std::error_code ignored;
    const std::filesystem::path path = std::filesystem::absolute(file, ignored);
    HardwareSettings hardware;
    TransmitParameters transmit;
    if (path.filename() == kSettingsFileName) {
        loadSettings(path.parent_path().string(), hardware, transmit);
    } else {
        // The loader reads TORVA.CFG in a folder: a folder of our own holds
        // that name for the file given.
        char pattern[] = "/tmp/olmar-rx-settings-XXXXXX";
        if (!::mkdtemp(pattern)) {
            error = std::string("cannot make a temporary folder: ") + std::strerror(errno);
            return -1;
        }
        const std::string link = std::string(pattern) + "/" + kSettingsFileName;
        const bool linked = ::symlink(path.c_str(), link.c_str()) == 0;
        if (linked) loadSettings(pattern, hardware, transmit);
        ::unlink(link.c_str());
        ::rmdir(pattern);
        if (!linked) {
            error = file + ": cannot be read as TORVA.CFG: " + std::strerror(errno);
            return -1;
        }
    }
    parameters.aptStart = transmit.aptStart;
    parameters.aptStop = transmit.aptStop;
    parameters.linesPerMinute = transmit.linesPerMinute;
    parameters.white = transmit.whiteFrequency;
    parameters.swing = transmit.frequencySwing;
    return 0;
}
