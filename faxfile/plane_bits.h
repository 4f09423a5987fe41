// Bit planes of a row of levels, gathered into 64-bit words: bit p of the
// level of pixel x stands at bit x % 64 of word x / 64 of plane p's words.
// The plane encoder works on these words, so that a group of six pixels is
// one shift and the end of a run one count of trailing zeros.
#pragma once

#include <cstddef>
#include <cstdint>

// Words one plane of width pixels takes: its bits and one spare word of 0
// bits behind them, so a group can read past the last pixel without a test.
constexpr size_t planeWordCount(size_t width) { return (width + 63) / 64 + 1; }

// Gathers the planes 0 to planeCount - 1 (at most 8) of width levels into
// words: plane p at words + p * planeWordCount(width). Bits behind the row
// are 0. Uses the widest path the processor offers; both paths give the
// same words.
void gatherPlaneBits(const uint8_t* levels, size_t width, int planeCount, uint64_t* words);

// The path without vector instructions, eight pixels per multiply.
void gatherPlaneBitsPortable(const uint8_t* levels, size_t width, int planeCount, uint64_t* words);

#if defined(__SSE2__)
// Sixteen pixels of every plane per vector: each plane's bit is moved to
// the top of its byte and the sixteen tops are taken at once.
void gatherPlaneBitsSse2(const uint8_t* levels, size_t width, int planeCount, uint64_t* words);
#endif
