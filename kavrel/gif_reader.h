// The GIF reader: file, screen descriptor, colour maps, extension blocks and
// the first image descriptor, and the parameter report.
#pragma once

#include "area_scaler.h"
#include "conversion_state.h"

// Opens inputName, checks that it is a GIF87a or GIF89a file and reads
// everything up to the image data: W and H, the colour maps into the
// ColourTables (a transparent colour of a GIF89a file as white), pass state
// and code width. 0, or -1 (cannot be opened or read) or -2 (refused values),
// with the reason in refusal.
int openGifPicture(ConversionState& state);

// After openGifPicture, for a picture converted at its own size: reserves the
// picture buffers, computes the line scale and prints the report. 0, or -7
// (buffers cannot be reserved).
int finishGifParameters(ConversionState& state);

// The report's first lines: "gif parameters", size and colours, pass state
// and initial code width.
void printGifReportHead(const ConversionState& state);

// The rest of every report: the size the picture is scaled to when it
// differs, the options, the planned line count when it differs from the fax
// picture's height, with -c the colour map listing (or that there is none),
// and a line feed.
void printReportTail(const ConversionState& state, PictureSize picture, PictureSize fax, bool hasColourMap);
