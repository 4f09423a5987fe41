// What both APT detectors share: a tone is measured in blocks of a quarter
// second, each block either steady at one rate, faded, or something else,
// and a tone is a run of steady blocks of one rate that adds up to two
// seconds. Blocks where the signal has faded are bridged, so a fade inside
// a tone neither cuts it nor makes two tones of it; picture content
// (stripes, edges) never stays steady for that long.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

enum class AptForm {
    alternation,  // the carrier keyed black and white at the rate
    audio,        // a plain audio tone at the rate's frequency, outside the carrier band
};

struct AptTone {
    AptForm form = AptForm::alternation;
    double rate = 0;    // alternations (black-white cycles) per second, or the audio tone's Hz
    double start = 0;   // seconds: first change of the tone
    double end = 0;     // seconds: last change of the tone
    double middle = 0;  // Hz, between the black and the white of an alternation (0 for audio)
    double swing = 0;   // Hz, white minus black as an alternation reaches them (0 for audio)
};

struct AptSearch {
    // Below 20 Hz an alternation is picture content (a band of stripes), never a tone.
    double minimumRate = 20;
    double maximumRate = 900;
    double sustained = 2.0;   // seconds of steady tone that make an APT tone
    double longestGap = 1.5;  // seconds of fade or disturbance bridged inside a tone
};

constexpr double kToneBlockSeconds = 0.25;
// Blocks of one tone differ in rate by at most this fraction.
constexpr double kToneRateTolerance = 0.06;

enum class BlockKind { faded, tonal, other };

struct ToneBlock {
    BlockKind kind = BlockKind::other;
    double rate = 0;
    double firstChange = 0, lastChange = 0;  // seconds
    float low = 0, high = 0;                 // Hz of the alternation's two levels
};

// The changes between the two sides of middle (with hysteresis), as times
// given by timeOf(position) where position is a fractional index into values.
std::vector<double> levelChanges(std::span<const float> values, float middle, float hysteresis,
                                 const std::function<double(double)>& timeOf);

// Marks block tonal when its changes come at a steady rate inside the search's range.
void measureChanges(const std::vector<double>& changes, const AptSearch& search, ToneBlock& block);

// The tones that runs of steady blocks make, in order of time.
std::vector<AptTone> joinToneBlocks(const std::vector<ToneBlock>& blocks, AptForm form, const AptSearch& search);
