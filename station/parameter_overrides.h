// The transmit parameters of torva's command line (--mode, --lpm, --white,
// --black, --swing, --apt-start, --apt-stop) laid over those of TORVA.CFG
// for one headless run. Nothing of it is ever saved.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "settings_file.h"
#include "weather_fax_modes.h"

// Transmit parameters for one headless run, never saved. Each value given
// has passed its range; --black is checked against the white frequency
// once that is known (applyParameterOverrides).
struct ParameterOverrides {
    const WeatherFaxMode* mode = nullptr;  // a standard mode, applied before the single values
    std::optional<uint16_t> aptStart, aptStop, linesPerMinute, whiteFrequency, blackFrequency, frequencySwing;
    bool any() const {
        return mode || aptStart || aptStop || linesPerMinute || whiteFrequency || blackFrequency ||
               frequencySwing;
    }
};

// All five transmit values of a standard mode.
TransmitParameters transmitParametersOf(const WeatherFaxMode& mode);

// The mode first, then each single value; --black sets the swing from the
// white frequency in effect. Returns 0, or -1 with the range in `error`.
int applyParameterOverrides(const ParameterOverrides& overrides, TransmitParameters& parameters,
                            std::string& error);
