// Decoding of line records, both codings, for both consumers.
//
// decodeRecord is the one place that knows the coding rules. It decodes the
// code bytes of one record into a line buffer that it never clears:
// positions no code reaches keep what they held. In version 3.3 the record
// of a line's first (most significant) plane sets the positions it reaches
// and the later planes add into them.
//
// The output is either the pixel values themselves (the GIF writer's colour
// indices) or Samples, the transmitter's brightness 0..63. Both are a plain
// multiple of the pixel value (16 greys: 4 x value, black/white: 63 x bit),
// so the mapping is folded into the weight each decoded bit carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "fax_file.h"
#include "fax_header.h"

// One picture element as the transmitter sends it: 0 black .. 63 white.
using Sample = uint8_t;

enum class LineOutput : uint8_t { pixelValues, samples };

// Decodes one record. plane is the bit plane the record carries (version
// 3.3; the line's first record carries plane info.pixelMode); it is ignored
// for version 2.5. line holds the line's pixelsPerLine elements; codes
// that pass its end are cut there, and codes that would need bytes behind
// the record end the record.
void decodeRecord(std::span<const uint8_t> codes, const FaxFileInfo& info, LineOutput output,
                  int plane, std::span<uint8_t> line);

// The Sample of a pixel value of the given mode.
Sample sampleOf(uint8_t pixelValue, PixelMode mode);

// Decodes one whole picture line of pixel values from the file's current
// record on, reading one record (version 2.5) or pixelMode + 1 records
// (version 3.3) through recordBuffer. Returns false at the end of the data,
// also when it ends inside a version 3.3 line (that line is not delivered)
// or a record does not fit recordBuffer (kMaxRecordLength always does).
bool decodeFaxLine(FaxFile& file, const FaxFileInfo& info, std::span<uint8_t> line,
                   std::span<uint8_t> recordBuffer);
