// The standard weather-fax modes, IOC 576 and IOC 288, and the names the
// programs' --mode options know. The two modes differ only in the APT start
// tone (and so the picture width it announces); torva sends them, olmar-rx
// expects them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// What a --mode names: a standard mode, or for olmar-rx the signal's own
// values (automatic) or those of a TORVA.CFG (torva).
enum class ModeName { automatic, wefax576, wefax288, torva };

struct WeatherFaxMode {
    int ioc;  // index of cooperation
    uint16_t aptStart, aptStop;  // Hz
    uint16_t linesPerMinute;
    uint16_t white, black;       // Hz
};

// The values both standard modes share.
inline constexpr uint16_t kStandardAptStop = 450, kStandardLinesPerMinute = 120;
inline constexpr uint16_t kStandardWhite = 2300, kStandardBlack = 1500;
inline constexpr WeatherFaxMode kWefax576{576, 300, kStandardAptStop, kStandardLinesPerMinute,
                                          kStandardWhite, kStandardBlack};
inline constexpr WeatherFaxMode kWefax288{288, 675, kStandardAptStop, kStandardLinesPerMinute,
                                          kStandardWhite, kStandardBlack};

// "auto", "wefax576", "wefax288" or "torva"; nothing for any other text.
std::optional<ModeName> parseModeName(std::string_view name);
// The standard mode of a name, or null for automatic and torva.
const WeatherFaxMode* standardMode(ModeName name);

// The standard mode whose APT start tone this is (a receiver takes the
// IOC from it), or null.
const WeatherFaxMode* modeOfAptStart(uint16_t aptStart);

// Pixels per line of an index of cooperation: IOC x pi, rounded down.
int pixelsOfIoc(int ioc);
