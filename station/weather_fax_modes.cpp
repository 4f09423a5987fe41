// The standard modes' names and picture widths.
#include "weather_fax_modes.h"

#include <cmath>
#include <numbers>

std::optional<ModeName> parseModeName(std::string_view name) {
    if (name == "auto") return ModeName::automatic;
    if (name == "wefax576") return ModeName::wefax576;
    if (name == "wefax288") return ModeName::wefax288;
    if (name == "torva") return ModeName::torva;
    return std::nullopt;
}

const WeatherFaxMode* standardMode(ModeName name) {
    if (name == ModeName::wefax576) return &kWefax576;
    if (name == ModeName::wefax288) return &kWefax288;
    return nullptr;
}

const WeatherFaxMode* modeOfAptStart(uint16_t aptStart) {
    for (const WeatherFaxMode* mode : {&kWefax576, &kWefax288})
        if (mode->aptStart == aptStart) return mode;
    return nullptr;
}

// The whole pixels of IOC x pi: 1809 for IOC 576, 904 for IOC 288.
int pixelsOfIoc(int ioc) { return int(std::floor(ioc * std::numbers::pi)); }
