// The speaker's sine tone as 16-bit samples: a 4096-step table with linear
// interpolation, read at a phase that advances by a fixed step per sample
// (2^64 is one cycle). Two paths give the same samples bit for bit.
#pragma once

#include <cstddef>
#include <cstdint>

// Fills samples[0..count) from phase on and returns the phase after them.
uint64_t sineSamples(uint64_t phase, uint64_t step, int16_t* samples, size_t count);

// One sample at a time.
uint64_t sineSamplesPortable(uint64_t phase, uint64_t step, int16_t* samples, size_t count);

#if defined(__SSE2__)
// Four samples per step: the phases, the interpolation and the conversion
// in vectors, the table read per sample; a remainder of one to three
// samples is a part of one more step.
uint64_t sineSamplesSse2(uint64_t phase, uint64_t step, int16_t* samples, size_t count);
#endif

// The table value at a phase, interpolated, -1 to 1.
float sineAt(uint64_t phase);

// A value well inside -1.26 to 1.26 as the nearest sample of the tone's amplitude.
int16_t toneToSample(float value);

constexpr int kToneAmplitude = 26000;
