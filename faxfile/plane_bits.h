// Bit planes of a row of levels, gathered into 64-bit words: bit p of the
// level of pixel x stands at bit x % 64 of word x / 64 of plane p's words.
// The plane encoder works on these words, so that a group of six pixels is
// one shift and the end of a run one count of trailing zeros.
#pragma once

#include <array>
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

// The same for the levels table gives the colour indices of a row: the
// planes of table[indices[x]] for every x < width. Where the processor has
// no byte permutes the levels are looked up into levels (room for width
// bytes) first and gathered from there; both ways give the same words.
void gatherLookedUpPlaneBits(const uint8_t* indices, size_t width, const std::array<uint8_t, 256>& table,
                             int planeCount, uint64_t* words, uint8_t* levels);

// table[indices[x]] into levels[x] for every x < width, eight lookups per
// step so that their loads overlap.
void lookUpLevels(const uint8_t* indices, size_t width, const std::array<uint8_t, 256>& table, uint8_t* levels);

// The path without vector instructions, eight pixels per multiply.
void gatherPlaneBitsPortable(const uint8_t* levels, size_t width, int planeCount, uint64_t* words);

#if defined(__SSE2__)
// Sixteen pixels of every plane per vector: each plane's bit is moved to
// the top of its byte and the sixteen tops are taken at once.
void gatherPlaneBitsSse2(const uint8_t* levels, size_t width, int planeCount, uint64_t* words);
#endif

#if defined(__x86_64__)
// Whether this processor runs the AVX-512 paths (byte and mask instructions
// and byte permutes), which are built for every x86-64 and chosen while
// the program runs.
bool hasAvx512Planes();
// Whether this processor has BMI2's bit deposit and GFNI's bit matrix
// multiply, which the plane encoder's literals may use, AVX2, whose wider
// vectors mark a plane's runs in half the steps, and BMI1, whose count of
// trailing zeros needs no widening after it.
bool hasBitMatrixBytes();
// Sixty-four pixels per step: one test of every byte against the plane's
// bit gives a whole word. The looked-up form first takes the levels of 64
// indices from the table held in four vectors, with two permutes.
void gatherPlaneBitsAvx512(const uint8_t* levels, size_t width, int planeCount, uint64_t* words);
void gatherLookedUpPlaneBitsAvx512(const uint8_t* indices, size_t width, const std::array<uint8_t, 256>& table,
                                   int planeCount, uint64_t* words);
#endif
