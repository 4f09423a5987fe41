// How well olmar-rx receives a recording of known content: the program is
// run in its automatic mode with no hints, as a new user runs it, and each
// picture it writes is lined up with the truth of the transmission of the
// same order. The reference is the same demodulator and line reader told
// the truth (carrier, line period, line start), so a score says what the
// finding of the transmission costs, not what the demodulator does.
#pragma once

#include <string>
#include <vector>

#include "fax_signal_generator.h"

struct PictureScore {
    int lines = 0;          // lines received
    int expectedLines = 0;  // whole lines the recording holds
    // The received picture's first column shows this column of the truth,
    // as a fraction of the width (the best circular shift of the columns).
    double lineStart = 0;
    int lineOffset = 0;      // the received line 0 shows this line of the truth
    double slant = 0;        // pixels the last lines lie further right than the first
    double meanError = 0;    // per 255, the truth lined up
    double referenceError = 0;  // per 255, the same decoder told the line start and period
};

struct ReceptionScore {
    int status = -1;        // olmar-rx's exit status
    std::string messages;   // what it wrote
    size_t written = 0;     // pictures written
    // One per picture written, in order, compared with the transmission of
    // the same order; then one per transmission not received, with only
    // its reference figures.
    std::vector<PictureScore> pictures;
};

// Runs olmar-rx on the recording (written as a 16-bit WAV) and scores what it writes.
ReceptionScore scoreReception(const FaxRecording& recording);
// Scores a WAV file of recording's truth (one that another program wrote, say).
ReceptionScore scoreReceptionOf(const std::string& wav, const FaxRecording& truth);

struct ReceptionGoals {
    int status = 0;
    size_t pictures = 1;
    double lineStartTolerance = 0.01;  // fraction of the width
    double maxSlant = 2;               // pixels over the picture
    double errorRatio = 1.5;           // against the reference
};
// The goals the score misses, one per line; empty when it meets them all.
std::string unmetGoals(const ReceptionScore& score, const ReceptionGoals& goals);
// The score's figures on one line.
std::string describe(const ReceptionScore& score);
