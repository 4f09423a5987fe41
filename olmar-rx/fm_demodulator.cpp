#include "fm_demodulator.h"

#include <algorithm>
#include <cmath>

namespace {

// The low-pass's cutoff stays this far inside the working rate's Nyquist
// frequency, so what aliases back lies in the filter's stop band.
constexpr double kNyquistMargin = 0.9;
// Input samples mixed and filtered in one go: small enough that a piece's
// mixed samples stay in the processor's cache between the mixer and the
// filter, large enough that the work per piece is nothing.
constexpr size_t kPiece = 4096;

double cutoffOf(const DemodulatorSetup& setup, double workingRate) {
    return std::min(setup.halfBandwidth + setup.transition / 2, workingRate / 2 * kNyquistMargin);
}

// The top of the band the low-pass looks at, in Hz of the audio: where its
// stop band begins above the centre.
double bandTop(const DemodulatorSetup& setup) {
    const double workingRate = double(setup.inputRate) / double(workingDecimation(setup.inputRate));
    return setup.centre + cutoffOf(setup, workingRate) + setup.transition / 2;
}

}  // namespace

FmDemodulator::FmDemodulator(const DemodulatorSetup& setup)
    : setup_(setup),
      front_(setup.inputRate, bandTop(setup)),
      mixer_(setup.centre, workingRate()),
      lowPass_(lowPassTaps(cutoffOf(setup, workingRate()), setup.transition, workingRate()), 1),
      discriminator_(setup.centre, workingRate(), setup.limit),
      mixedReal_(kPiece),
      mixedImaginary_(kPiece) {
    filtered_.reserve(kPiece);
}

double FmDemodulator::firstTime() const {
    // The low-pass delays by half its length; the discriminator stands
    // between two working samples.
    return front_.firstTime() - (lowPass_.delay() + 0.5) / workingRate();
}

void FmDemodulator::push(std::span<const float> audio, FrequencyTrack& track) {
    track.rate = workingRate();
    track.firstTime = firstTime();
    while (!audio.empty()) {
        const size_t piece = std::min(audio.size(), kPiece);
        const std::span<const float> working = front_.push(audio.first(piece));
        const std::span<float> real(mixedReal_.data(), working.size()), imaginary(mixedImaginary_.data(), working.size());
        mixer_.mix(working, real, imaginary);
        filtered_.clear();
        lowPass_.push(real, imaginary, filtered_);
        discriminator_.push(filtered_, track);
        audio = audio.subspan(piece);
    }
}

FrequencyTrack demodulate(std::span<const float> audio, const DemodulatorSetup& setup) {
    FmDemodulator demodulator(setup);
    FrequencyTrack track;
    track.rate = demodulator.workingRate();
    track.firstTime = demodulator.firstTime();
    const auto working = audio.size() / workingDecimation(setup.inputRate) + 1;
    track.frequency.reserve(working);
    track.amplitude.reserve(working);
    demodulator.push(audio, track);
    return track;
}
