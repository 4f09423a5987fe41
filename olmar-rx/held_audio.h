// Audio held for a later look, 16 bits a sample: half the memory of
// floating point, and exact for the 16-bit samples that sound cards, WAV
// files and streams give (libsndfile reads them as multiples of 1/32768).
// Deeper samples lose what lies below 16 bits, far under any receiver's
// noise; louder ones are limited, which leaves an FM signal's frequency as
// it was.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

using HeldSample = int16_t;

inline HeldSample heldSample(float sample) {
    return HeldSample(std::lrint(std::clamp(sample * 32768.0f, -32768.0f, 32767.0f)));
}

inline float fromHeld(HeldSample sample) { return float(sample) / 32768.0f; }
