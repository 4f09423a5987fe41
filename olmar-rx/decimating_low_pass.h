// The decimating low-pass: a linear-phase FIR filter that keeps every
// decimation-th output and computes only those, on a complex signal (real
// and imaginary parts in separate arrays) or on a real one. Fed in pieces
// of any size; the last samples of a piece stay as the history of the next.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <span>
#include <vector>

// A Hamming-windowed sinc of unit gain at 0 Hz, cutoff and transition in
// Hz at rate; an odd number of taps, as many as the transition needs.
std::vector<float> lowPassTaps(double cutoff, double transition, double rate);

// What the two forms share: the taps, and the window of samples of each of
// the signal's channels (one for a real signal, two for a complex one).
template <size_t Channels>
class DecimatingFir {
public:
    DecimatingFir(std::span<const float> taps, size_t decimation);

    size_t decimation() const { return decimation_; }
    // Input samples by which an output lags the newest sample it uses: half
    // the filter's length.
    double delay() const { return double(taps_.size() - 1) / 2; }

protected:
    // Outputs that the next `more` input samples complete.
    size_t outputsFor(size_t more) const;
    // Takes the next samples of every channel (all of one length) and
    // writes the outputs they complete, as outputsFor tells: channel c of
    // output k at out[k * Channels + c]. One output for every decimation
    // inputs, the first ending at the decimation-th input sample.
    void filter(const std::array<std::span<const float>, Channels>& input, float* out);

private:
    size_t decimation_;
    std::vector<float> taps_;  // the oldest sample's first
    // The window's samples of each channel: history then the piece being filtered.
    std::array<std::vector<float>, Channels> window_;
    size_t nextEnd_;  // index in the window of the newest sample of the next output
    // The piece's samples laid out by phase, reused from piece to piece.
    std::array<std::vector<float>, Channels> phased_;
};

class DecimatingLowPass : public DecimatingFir<2> {
public:
    using DecimatingFir::DecimatingFir;
    // Filters the next samples and appends the outputs.
    void push(std::span<const float> real, std::span<const float> imaginary,
              std::vector<std::complex<float>>& output);
};

class RealDecimatingLowPass : public DecimatingFir<1> {
public:
    using DecimatingFir::DecimatingFir;
    // Filters the next samples and appends the outputs.
    void push(std::span<const float> samples, std::vector<float>& output);
};
