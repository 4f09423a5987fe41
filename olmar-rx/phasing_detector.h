// Phasing lines: black lines with a short white pulse at every line start.
// The forms differ in where the pulse lies against the line start: ours
// put white over the first and last twenty-fifth of each line, so the
// pulse straddles the line start; fldigi's form centres a pulse of 5 % on
// it; the NOAA form begins each line with 25 ms of white (5 % at 120
// lines per minute) and begins each picture line the same way, the picture
// following the white. The pulses give the line start and, from their
// spacing, the line period with the sender's and the receiver's clock
// errors in it, and the black and white frequencies as they arrive (so a
// mistuned receiver is corrected).
//
// The line period is not guessed from the pulses' spacing alone: the
// standard rates are tried first, and a chain of pulses counts only while
// nothing but black lies between them, so the white of a chart with a
// frame or a grid (whose lines repeat every line too) never makes a
// phasing of another rate.
#pragma once

#include <optional>
#include <vector>

#include "fm_demodulator.h"

enum class PhasingKind {
    ours,      // pulse of 2/25 straddling the line start
    centred,   // pulse of 5 % centred on the line start
    leading,   // pulse of 5 % beginning the line, the picture after the white
};

struct Phasing {
    double firstBoundary = 0;  // seconds: the centre of the first pulse found
    double linePeriod = 0;     // seconds
    int lastIndex = 0;         // pulses found span line starts 0 .. lastIndex after firstBoundary
    int pulses = 0;            // pulses that went into the fit
    double pulseWidth = 0;     // fraction of the line
    double white = 0, black = 0;  // Hz as received
    double residual = 0;       // seconds, spread of the pulse times about the fit
};

// The line rates of the standard, in lines per minute; they are tried
// before any other, so a harmonic of one is never taken for it.
inline constexpr double kStandardLineRates[] = {120, 60, 90, 100, 180, 240};

struct PhasingSearch {
    double from = 0, to = 0;   // seconds of the track to search
    double middle = 0;         // Hz between black and white
    double swing = 0;          // Hz, white minus black (roughly)
    double minimumPeriod = 60.0 / 480, maximumPeriod = 60.0 / 30;
    // Line periods (seconds) to try, and whether the spacing most pulses
    // share is tried after them (a rate of no standard).
    std::vector<double> periods;
    bool trySpacing = true;
    int minimumPulses = 8;
};

std::optional<Phasing> findPhasing(const FrequencyTrack& track, const PhasingSearch& search);

// The width of a pulse tells ours from the others.
bool isOurPulse(const Phasing& phasing);

// The start of the first picture line: ours after the last phasing line
// and one white line, the others after the last phasing line; the NOAA
// form's after its 25 ms of white.
double pictureStart(const Phasing& phasing, PhasingKind kind);
