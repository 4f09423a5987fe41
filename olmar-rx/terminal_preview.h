// A picture in the terminal: two picture rows per character cell with the
// upper half block, in grey (256-colour terminal codes), scaled to fit the
// terminal's size.
#pragma once

#include <string>

#include "receiver.h"

// The escape sequences that draw picture into columns x rows cells.
std::string previewText(const ReceivedPicture& picture, int columns, int rows);
