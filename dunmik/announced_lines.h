// The line count a fax picture file announces in its comment ("Zei: N", as
// the converter writes it before it converts), to tell how much of a picture
// a damaged file still holds. No reader relies on it otherwise: a whole
// file may hold one line more or less than it announces.
#pragma once

#include <cstdint>
#include <optional>

#include "fax_header.h"

// The announced count of the open file descriptor describes, read without
// moving its position; none when the comment does not announce one.
std::optional<uint32_t> announcedLineCount(int descriptor, const FaxFileInfo& info);
