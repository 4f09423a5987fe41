// Bit planes of a row of levels, gathered into 64-bit words: bit p of the
// level of pixel x stands at bit x % 64 of word x / 64 of plane p's words.
// The plane encoder works on these words, so that a group of six pixels is
// one shift and the end of a run one count of trailing zeros. Only the
// plane encoder and faxfile's tests see this header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// Words one plane of width pixels takes: its bits and one spare word of 0
// bits behind them, so a group can read past the last pixel without a test.
constexpr size_t planeWordCount(size_t width) { return (width + 63) / 64 + 1; }

// One way of gathering the planes 0 to planeCount - 1 (at most 8) of a row
// of width pixels into words: plane p at words + p * planeWordCount(width),
// bits behind the row 0. gather takes the levels; gatherLookedUp takes
// colour indices and gathers the levels the table gives them. Every way
// gives the same words.
struct PlaneBitsPath {
    const char* name;
    bool runsHere;  // this processor has the path's instructions
    void (*gather)(const uint8_t* levels, size_t width, int planeCount, uint64_t* words);
    void (*gatherLookedUp)(const uint8_t* indices, size_t width, const std::array<uint8_t, 256>& table,
                           int planeCount, uint64_t* words);
};

// Every path this build has, the portable one first and the widest last:
// SSE2 on every x86-64, and there AVX-512 where the processor has it.
std::span<const PlaneBitsPath> planeBitsPaths();

// The path the plane encoder takes: the last one that runs here.
const PlaneBitsPath& chosenPlaneBitsPath();
