// The decimating low-pass: a linear-phase FIR filter on a complex signal
// (real and imaginary parts in separate arrays) that keeps every
// decimation-th output and computes only those. Fed in pieces of any size;
// the last samples of a piece stay as the history of the next.
#pragma once

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

// A Hamming-windowed sinc of unit gain at 0 Hz, cutoff and transition in
// Hz at rate; an odd number of taps, as many as the transition needs.
std::vector<float> lowPassTaps(double cutoff, double transition, unsigned rate);

class DecimatingLowPass {
public:
    DecimatingLowPass(std::span<const float> taps, size_t decimation);

    size_t decimation() const { return decimation_; }
    // Input samples by which an output lags the newest sample it uses: half
    // the filter's length.
    double delay() const { return double(taps_.size() - 1) / 2; }

    // Filters the next samples and appends one output for every decimation
    // inputs; the first output ends at the decimation-th input sample.
    void push(std::span<const float> real, std::span<const float> imaginary,
              std::vector<std::complex<float>>& output);

private:
    size_t decimation_;
    std::vector<float> taps_;  // the oldest sample's first
    // The window's samples: history then the piece being filtered.
    std::vector<float> real_, imaginary_;
    size_t nextEnd_;  // index in real_ of the newest sample of the next output
    // The piece's samples laid out by phase, reused from piece to piece.
    std::vector<float> phaseReal_, phaseImaginary_;
};
