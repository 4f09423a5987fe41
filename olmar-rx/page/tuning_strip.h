// The tuning strip's spectrum: the audio band the carrier moves in (1000 to
// 2800 Hz) as the power of the last fraction of a second, in columns of
// equal width, through an FFTW real transform with a Hann window.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

constexpr double kBandLow = 1000, kBandHigh = 2800;
constexpr int kBandColumns = 180;  // 10 Hz each
// Column values: 0 at kFloorDb and below, 255 at 0 dB (full scale) and above.
constexpr double kFloorDb = -100;

struct SpectrumFrame {
    std::vector<uint8_t> columns;  // kBandColumns, low to high frequency
    double levelDb = kFloorDb;     // the whole signal's power, dB of full scale
};

class BandSpectrum {
public:
    // size: the transform's length, a power of two.
    BandSpectrum(unsigned rate, size_t size);
    ~BandSpectrum();
    BandSpectrum(const BandSpectrum&) = delete;
    BandSpectrum& operator=(const BandSpectrum&) = delete;

    // The transform length for a rate: about a fifth of a second.
    static size_t sizeFor(unsigned rate);
    size_t size() const { return size_; }
    unsigned rate() const { return rate_; }
    // samples: the last size() samples (fewer are padded with silence in front).
    SpectrumFrame frame(std::span<const float> samples);

private:
    struct Plan;
    unsigned rate_;
    size_t size_;
    std::vector<float> window_;
    std::unique_ptr<Plan> plan_;
};
