// Phasing lines: black lines with a short white pulse at every line start.
// Ours put white over the first and last twenty-fifth of each line, so the
// pulse straddles the line start; the weather-fax standard puts a pulse of
// about 5 % at the start of each line. The pulses give the line start and,
// from their spacing, the line period with the sender's and the receiver's
// clock errors in it, and the black and white frequencies as they arrive
// (so a mistuned receiver is corrected).
#pragma once

#include <optional>

#include "fm_demodulator.h"

enum class PhasingKind { ours, standard };

struct Phasing {
    double firstBoundary = 0;  // seconds: the start of the line of the first pulse found
    double linePeriod = 0;     // seconds
    int lastIndex = 0;         // pulses found span line starts 0 .. lastIndex after firstBoundary
    int pulses = 0;            // pulses that went into the fit
    double pulseWidth = 0;     // fraction of the line
    double white = 0, black = 0;  // Hz as received
    double residual = 0;       // seconds, spread of the pulse times about the fit
};

struct PhasingSearch {
    double from = 0, to = 0;   // seconds of the track to search
    double middle = 0;         // Hz between black and white
    double swing = 0;          // Hz, white minus black (roughly)
    double minimumPeriod = 60.0 / 480, maximumPeriod = 60.0 / 30;
    double expectedPeriod = 0;  // seconds, 0 when the line rate is not known
    int minimumPulses = 8;
};

std::optional<Phasing> findPhasing(const FrequencyTrack& track, const PhasingSearch& search);

// The line start that a pulse stands for: ours at the pulse's centre, the
// standard's at its leading edge.
double pictureStart(const Phasing& phasing, PhasingKind kind);
