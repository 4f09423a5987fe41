// The one way rows become fax lines, whatever decoded them: colour indices
// from the GIF decoder through the ColourTables, or pixels of pictures
// without colour map as their own colour entries; both then take the same
// plane encoding, modul repetition and output files.
#pragma once

#include <cstdint>
#include <span>

#include "conversion_state.h"
#include "rgb_picture.h"
#include "row_sink.h"

// What the rows handed to a FaxLineSink hold.
enum class RowPixels {
    colourIndices,  // one colour index per pixel, through the ColourTables
    rgb,            // three bytes red, green, blue per pixel
};

// Rows into the output and pass files: beginPass opens the files of the
// pass, and each row is encoded and written, in passes 2 to 4 followed by
// the next line of the previous pass's file. A picture without colour map
// has pass state 0 and rows of RowPixels::rgb, top to bottom.
//
// Encoding (prepare) needs only the options, the width and the
// ColourTables, which stay as they are once the rows come; each preparing
// thread encodes into a ConversionState of its own. Writing takes the
// encoded planes into state, in row order.
class FaxLineSink : public ParallelRowSink {
public:
    explicit FaxLineSink(ConversionState& state, RowPixels pixels = RowPixels::colourIndices)
        : state_(state), pixels_(pixels) {}
    int beginPass(int passState) override;
    void row(std::span<const uint8_t> pixels, int y, int passState) override;
    std::unique_ptr<Scratch> newScratch() override;
    std::unique_ptr<Prepared> newPrepared() override;
    void prepare(Scratch& scratch, std::span<const uint8_t> pixels, Prepared& row) override;
    void write(Prepared& row, int y, int passState) override;

private:
    // Encodes pixels into encoder's planes.
    void encode(ConversionState& encoder, std::span<const uint8_t> pixels) const;
    // Writes the planes state holds, and the previous pass's line after them.
    void writePlanes(int passState);

    ConversionState& state_;
    RowPixels pixels_;
};

// The largest row in bytes a FaxLineSink of state takes.
size_t faxRowBytes(const ConversionState& state, RowPixels pixels);

// How many threads should encode and write the rows of state's picture
// beside its decoder (a RowThread): none for small pictures, whose rows
// take about as long as starting and waking threads; one for one channel
// at 16 greys, two for 64 greys or three channels (one more measured
// slower); at most one fewer than the processors this process may use.
int faxRowThreads(const ConversionState& state);

// Creates the output files and writes every row of picture, which has the
// picture size of state, top to bottom. 0, or the failure of beginPass.
int writeColourPicture(ConversionState& state, const RgbPicture& picture);
