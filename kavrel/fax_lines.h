// The one way rows become fax lines, whatever decoded them: colour indices
// from the GIF decoder through the ColourTables, or pixels of pictures
// without colour map as their own colour entries; both then take the same
// plane encoding, modul repetition and output files.
#pragma once

#include <cstdint>
#include <span>

#include "conversion_state.h"
#include "picture_memory.h"
#include "row_sink.h"

// What the rows handed to a FaxLineSink hold.
enum class RowPixels {
    colourIndices,  // one colour index per pixel, through the ColourTables
    levels,         // the levels faxRowLevels makes of a picture without colour map
};

// Rows into the output and pass files: beginPass opens the files of the
// pass, and each row is encoded and written, in passes 2 to 4 followed by
// the next line of the previous pass's file. A picture without colour map
// has pass state 0 and rows of RowPixels::levels, top to bottom.
class FaxLineSink : public RowSink {
public:
    explicit FaxLineSink(ConversionState& state, RowPixels pixels = RowPixels::colourIndices)
        : state_(state), pixels_(pixels) {}
    int beginPass(int passState) override;
    void row(std::span<const uint8_t> pixels, int y, int passState) override;

private:
    ConversionState& state_;
    RowPixels pixels_;
};

// Creates the output files and writes every row of picture, which has the
// picture size of state, top to bottom. 0, or the failure of beginPass.
int writeLevelPicture(ConversionState& state, const LevelPicture& picture);
