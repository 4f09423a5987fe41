// The name rule of both converters: a name is cut at the first "." of its
// file-name part; the folders before it are kept whole, so the outputs land
// beside the input.
#pragma once

#include <string>
#include <string_view>

// path up to the first "." after its last "/" ("../maps/x.gif" gives
// "../maps/x", "dir.v2/x" stays as it is).
std::string cutAtFirstDot(std::string_view path);
