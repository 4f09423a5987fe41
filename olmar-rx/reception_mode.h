// What the receiver expects of a transmission: the tones, the line rate, the
// carrier frequencies and the picture width. A mode sets them all at once;
// single values given on the command line go over the mode's.
#pragma once

#include <optional>
#include <string>

#include "phasing_detector.h"

enum class ModeName { automatic, wefax576, wefax288, torva };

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

// torva's transmit parameters as TORVA.CFG holds them.
struct TorvaParameters {
    double aptStart = 200, aptStop = 300, linesPerMinute = 120, white = 2300, swing = 600;
};

TransmissionModel modelOf(ModeName mode, const TorvaParameters& torva);
void applyOverrides(TransmissionModel& model, const ModelOverrides& overrides);

// The standard's two APT start rates and what they announce.
constexpr double kAptStart576 = 300, kAptStart288 = 675, kAptStopStandard = 450;
// Pixels per line of an index of cooperation: IOC x pi, rounded.
int pixelsOfIoc(int ioc);
