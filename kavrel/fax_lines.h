// The one way rows become fax lines, whatever decoded them: colour indices
// from the GIF decoder through the ColourTables, or pixels of pictures
// without colour map as their own colour entries; both then take the same
// plane encoding, modul repetition and output files.
#pragma once

#include <cstdint>
#include <span>

#include "conversion_state.h"
#include "lzw_decoder.h"
#include "rgb_picture.h"

// The GIF decoder's rows into the output and pass files: each row is
// encoded and written, and in passes 2 to 4 followed by the next line of
// the previous pass's file.
class FaxLineSink : public RowSink {
public:
    explicit FaxLineSink(ConversionState& state) : state_(state) {}
    int beginPass(int passState) override;
    void row(std::span<const uint8_t> pixels, int y, int passState) override;

private:
    ConversionState& state_;
};

// Rows of a picture without colour map, of the picture size of state, one
// at a time top to bottom: beginColourRows creates the output files (0, or
// the failure of beginPass), writeColourRow encodes and writes a row of red,
// green and blue bytes.
int beginColourRows(ConversionState& state);
void writeColourRow(ConversionState& state, std::span<const uint8_t> rgb);

// Creates the output files and writes every row of picture, which has the
// picture size of state. kConverted, or the failure of beginPass.
int writeColourPicture(ConversionState& state, const RgbPicture& picture);
