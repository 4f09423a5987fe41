// Output files and interlace pass files.
//
// kavrel writes every row as soon as it is decoded. An interlaced picture
// delivers its rows in four passes, so each pass goes into a file of its
// own, and while pass k is decoded the lines of the pass k - 1 file are
// copied in around the new rows: every pass file holds all rows of the
// passes so far in picture order, and the pass 4 file is the final one.
#pragma once

#include <string>

#include "conversion_state.h"

// outputBase + channel part (".0", ".r", ".g", ".b") + pass part ("01",
// "i1", "i2", "i3", "01" for pass states 0 to 4).
std::string passFileName(const ConversionState& state, int channel, int passState);

// Opens the previous pass's files and creates the current pass's files for
// the pass state just set; copies the first line and deletes the pass file
// no longer needed. 0, or -1.
int beginPass(ConversionState& state);

// Copies the next line of every channel's previous-pass file into its
// output. -1 when a file holds no further complete line (nothing is written
// then) or the write fails.
int copyPreviousLine(ConversionState& state);

// Writes the planes state holds as the next line of every channel's output
// (writeRow), and counts it as a line of the pass file. 0, or -1.
int writePassLine(ConversionState& state);

// Ends every open output file with the end marker, closes all files and
// deletes the last pass file of an interlaced picture. 0, or -1 when an end
// marker cannot be written.
int finishOutput(ConversionState& state);

// After finishOutput: with keep, every file still there takes its name (the
// final files, or after an early end the pass files that hold the picture so
// far); without, they are all removed and nothing is left. False when a file
// could not take its name. The files take their names under the output
// folder's lock, so two runs at once never leave a mixed set.
bool publishOutput(ConversionState& state, bool keep);
