// The GIF writer and its LZW encoder: one state record for one output file.
//
// createGif writes everything in front of the compressed data, compressRow
// appends one row of colour indices to the LZW stream as soon as it has been
// decoded, finishGif ends the stream and closes the file. The whole picture
// is never held in memory.
//
// The dictionary is a direct table: the code of "string of prefix plus one
// pixel" is found with one index instead of a walk along the prefix's chain
// of children. Each string still gets the code it would get in such a chain,
// so every byte of the file is the same.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "fax_header.h"

// One output file being written. What the writer and the encoder keep
// (the file, the bit packer, the dictionary) is their own, in
// gif_encoder_state.h.
struct GifEncoderState;
struct GifEncoder {
    GifEncoder();
    ~GifEncoder();  // closes the file if it is still open; an unfinished one keeps no name
    GifEncoder(const GifEncoder&) = delete;
    GifEncoder& operator=(const GifEncoder&) = delete;

    std::unique_ptr<GifEncoderState> state;
};

// Prints "opening %s for output\r\n", creates the output beside name under a
// temporary name and writes the GIF87a header, the grey colour table and the
// image descriptor for the picture info describes. inputDescriptor is the
// open picture file being converted: a name that leads to that same file is
// refused rather than replaced. Returns 0, or -1 when the file cannot be
// created or a header write falls short.
int createGif(const std::string& name, const FaxFileInfo& info, int inputDescriptor,
              std::FILE* progress, GifEncoder& gif);

// Reserves the dictionary and the packing buffers; false when memory is short.
bool reserveLzwTables(GifEncoder& gif);

// Empties the dictionary, sets the code width to r + 1 and prints "*".
void resetLzwEncoder(GifEncoder& gif);

// Appends one row of width colour indices, each kept inside the colour table.
void compressRow(GifEncoder& gif, std::span<const uint8_t> row);

// Writes the last codes, the last sub-block, the block terminator and the
// trailer, closes the file and gives it its name. Returns 0, or -1 when any
// write of the file fell short or the name could not be given (nothing is
// left then).
int finishGif(GifEncoder& gif);
