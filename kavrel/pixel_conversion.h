// Pixel conversion and line output: colour map entries become grey or
// colour levels, the modul fixes how many fax lines each GIF row becomes,
// and finished rows become encoded planes written as line records.
#pragma once

#include <cstdint>
#include <span>

#include "conversion_state.h"
#include "picture_rows.h"

// Puts one colour map entry into the ColourTables: the unshifted values for
// the listing, the shifted components when splitting, else the grey level.
void fillColourEntry(ConversionState& state, int index, uint8_t red, uint8_t green, uint8_t blue);

// The grey level of a colour at 16 or 64 levels.
uint8_t greyLevel(uint8_t red, uint8_t green, uint8_t blue, bool sixtyFourLevels);

// Sets lineScale, plannedLineCount and headerModul from the picture size and
// the requested modul (the header states the mode's IOC for --mode); the second form for a fax picture of width x height
// made from a picture of another size.
void computeLineScale(ConversionState& state);
void computeLineScale(ConversionState& state, uint16_t width, uint16_t height);

// How many times the next row in picture order is written, advancing the
// accumulators exactly as the final output does.
int nextRowRepeats(float lineScale, float& linesWritten, float& lineTarget);

// How many times writeRow writes the planes it is given now: once into a
// pass file of passes 1 to 3, else by the line scale (nextRowRepeats).
int rowRepeats(ConversionState& state);

// The number of fax lines a complete conversion writes into its final file.
int64_t countFinalLines(const ConversionState& state);

// Encodes every plane of every channel in use from one row of colour
// indices, through the ColourTables.
void encodeRow(ConversionState& state, std::span<const uint8_t> indices);

// What each row of a picture without a colour map becomes before it is
// encoded: each pixel is treated as its own colour map entry, so it gets
// exactly the level fillColourEntry would give that colour; the components'
// levels, red, green and blue rows one behind the other, when splitting.
RowLevels faxRowLevels(const ConversionState& state);

// The same as encodeRow for a row of levels that faxRowLevels made.
void encodeLevelRow(ConversionState& state, std::span<const uint8_t> levels);

// Writes the encoded planes as one fax line to each channel's output file:
// once in the interlace passes 1 to 3, repeated or dropped by the modul in
// the final output. 0, or -1 on a short write.
int writeRow(ConversionState& state);
