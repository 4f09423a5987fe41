// A plain rendering of the converter's LZW stream, for comparison: the
// dictionary as first-child and next-sibling chains walked one by one, codes
// packed bit by bit, data bytes gathered in 252-byte sub-blocks. It returns
// everything behind the code size byte: sub-blocks, terminator and trailer.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> referenceLzwData(const std::vector<std::vector<uint8_t>>& rows, int rootSize,
                                      bool reverse);
