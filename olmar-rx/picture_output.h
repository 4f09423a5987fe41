// The received picture as files: BASE.001, a fax picture file of 64 greys
// (format version 3.3, written through the fax file library), and BASE.png,
// an 8-bit grey PNG. Both are staged (faxfile's StagedFile: temporary names
// beside the final ones, removed on a signal) and put in place only when
// complete, so an interrupted run never leaves half a picture under the
// final name. An existing file is
// never written over unless the caller allows it.
#pragma once

#include <string>

#include "receiver.h"

struct OutputNames {
    std::string fax, png;
};

OutputNames outputNames(const std::string& base);

// 0, or -1 with a one-line reason: an output exists and may not be replaced.
int checkOutputsFree(const OutputNames& names, bool force, std::string& error);

// Writes both files. modul goes into the fax header. Returns 0, or -1 with
// a one-line reason in error; nothing is left under a final name then
// (except files that were there before, untouched).
int writePicture(const ReceivedPicture& picture, int modul, const OutputNames& names, bool force,
                 std::string& error);

// The PNG grey of a level 0..63.
inline uint8_t pngGrey(uint8_t level) { return uint8_t((level * 255 + 31) / 63); }
