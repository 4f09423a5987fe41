// What the receiver expects of a transmission: the tones, the line rate, the
// carrier frequencies and the picture width. A mode sets them all at once;
// single values given on the command line go over the mode's.
#pragma once

#include <optional>
#include <string>

#include "phasing_detector.h"
#include "settings_file.h"
#include "weather_fax_modes.h"

// A transmission's description; an empty field is found in the signal.
struct TransmissionModel {
    std::optional<double> aptStart, aptStop;  // Hz
    std::optional<double> linesPerMinute;
    std::optional<double> white, black;       // Hz
    std::optional<int> pixels;                // pixels per output line
    int ioc = 0;                              // index of cooperation, 0 = none
};

// The single values of the command line.
struct ModelOverrides {
    std::optional<double> aptStart, aptStop, linesPerMinute, white, black;
    std::optional<int> pixels;
};

// The model of a mode; for ModeName::torva, torva's transmit parameters as
// TORVA.CFG holds them.
TransmissionModel modelOf(ModeName mode, const TransmitParameters& torva);
void applyOverrides(TransmissionModel& model, const ModelOverrides& overrides);
