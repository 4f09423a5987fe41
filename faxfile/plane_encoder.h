// The version 3.3 plane encoder: one bit plane of a row of levels becomes
// short runs, long runs and six-pixel literal groups.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// An encoded plane of width pixels never takes more bytes than this.
constexpr size_t maxEncodedPlaneSize(size_t width) { return (width + 5) / 6; }

// Encodes bit plane of every level in row into out and returns the number of
// code bytes. out must hold maxEncodedPlaneSize(row.size()) bytes, and a row
// is at most 65535 pixels (the widest fax line); otherwise nothing is written
// and the result is 0.
size_t encodePlane(std::span<const uint8_t> row, int plane, std::span<uint8_t> out);

// Encodes the planes 0 to planeCount - 1 (1 to 8) of row in one pass over
// the row: plane p's codes go into out[p] and their number into lengths[p],
// the same bytes encodePlane gives. Every out[p] must hold
// maxEncodedPlaneSize(row.size()) bytes, out and lengths planeCount entries,
// and a row is at most 65535 pixels; otherwise nothing is written and the
// result is false.
bool encodePlanes(std::span<const uint8_t> row, int planeCount, std::span<const std::span<uint8_t>> out,
                  std::span<size_t> lengths);

// The same for the levels table gives a row of colour indices: the codes
// encodePlanes gives the row of table[index] of every index.
bool encodeIndexedPlanes(std::span<const uint8_t> indices, const std::array<uint8_t, 256>& table, int planeCount,
                         std::span<const std::span<uint8_t>> out, std::span<size_t> lengths);
