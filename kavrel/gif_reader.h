// The GIF87a reader: file, screen descriptor, colour maps, at most one
// extension block and the first image descriptor, and the parameter report.
#pragma once

#include "conversion_state.h"

// Opens inputBase + ".gif", reads everything up to the image data, reserves
// the picture buffers, computes the line scale and prints the report.
// 0, or -1 (cannot be opened, not GIF87a, unreadable), -2 (refused header
// values) or -7 (buffers cannot be reserved).
int readGifParameters(ConversionState& state);
