// The mixer: a real audio signal times a complex oscillator, which moves a
// chosen frequency to 0 Hz (the carrier's centre to the middle of the
// low-pass that follows). Fed in pieces of any size; the oscillator's phase
// runs on from piece to piece.
#pragma once

#include <array>
#include <cstddef>
#include <span>

class Mixer {
public:
    Mixer(double frequency, double rate);

    // real[i] + j imaginary[i] = audio[i] * e^(-j 2 pi frequency t); both
    // spans as long as audio.
    void mix(std::span<const float> audio, std::span<float> real, std::span<float> imaginary);

private:
    // The oscillator is a table of one block of turns, multiplied by the
    // phasor of the block's start: every sample's value is one product away
    // from an exact one, so no error accumulates and the loop has no chain
    // from sample to sample.
    static constexpr size_t kBlock = 1024;
    std::array<double, kBlock> turnReal_{}, turnImaginary_{};
    double blockStepReal_ = 1, blockStepImaginary_ = 0;
    double phasorReal_ = 1, phasorImaginary_ = 0;
    size_t offset_ = 0;  // samples into the current block
};
