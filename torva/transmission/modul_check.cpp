// The modul of the picture against the IOC of the mode it goes out in.
#include "modul_check.h"

#include <cstdio>
#include <cstdlib>

#include "weather_fax_modes.h"

std::string modulWarning(const std::string& pictureName, const FaxFileInfo& info,
                         const TransmitParameters& parameters) {
    const WeatherFaxMode* mode = modeOfAptStart(parameters.aptStart);
    // kavrel -m cuts the modul down to the whole lines it wrote, so a chart
    // made for IOC 576 may state 575: a modul within one of the IOC fits.
    if (!mode || info.modul == 0 || std::abs(int{info.modul} - mode->ioc) <= 1) return {};
    const bool squashed = info.modul < mode->ioc;
    char factor[32];
    std::snprintf(factor, sizeof factor, "%.2f",
                  squashed ? double(mode->ioc) / info.modul : double(info.modul) / mode->ioc);
    const std::string ioc = std::to_string(mode->ioc);
    return pictureName + " has modul " + std::to_string(info.modul) + ", but the APT start tone of " +
           std::to_string(parameters.aptStart) + " Hz announces IOC " + ioc + ": receivers will show it " + factor +
           " times too " + (squashed ? "short" : "tall") + "; make it with kavrel -m" + ioc +
           " (it is sent all the same)";
}
