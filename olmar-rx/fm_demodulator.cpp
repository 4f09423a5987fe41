#include "fm_demodulator.h"

#include <algorithm>
#include <cmath>

namespace {

// About 11 kHz keeps every pixel rate of 480 lines per minute resolved and
// makes a 48 kHz recording four times cheaper to follow.
constexpr double kWorkingRate = 11025;
// The low-pass's cutoff stays this far inside the working rate's Nyquist
// frequency, so what aliases back lies in the filter's stop band.
constexpr double kNyquistMargin = 0.9;
// Input samples mixed and filtered in one go: small enough that a piece's
// mixed samples stay in the processor's cache between the mixer and the
// filter, large enough that the work per piece is nothing.
constexpr size_t kPiece = 4096;

size_t decimationFor(unsigned inputRate) {
    return std::max<size_t>(1, size_t(std::lround(double(inputRate) / kWorkingRate)));
}

std::vector<float> tapsFor(const DemodulatorSetup& setup) {
    const double workingNyquist = double(setup.inputRate) / double(decimationFor(setup.inputRate)) / 2;
    const double cutoff = std::min(setup.halfBandwidth + setup.transition / 2, workingNyquist * kNyquistMargin);
    return lowPassTaps(cutoff, setup.transition, setup.inputRate);
}

}  // namespace

FmDemodulator::FmDemodulator(const DemodulatorSetup& setup)
    : setup_(setup),
      mixer_(setup.centre, setup.inputRate),
      lowPass_(tapsFor(setup), decimationFor(setup.inputRate)),
      discriminator_(setup.centre, workingRate(), setup.limit),
      mixedReal_(kPiece),
      mixedImaginary_(kPiece) {
    filtered_.reserve(kPiece);
}

double FmDemodulator::firstTime() const {
    // The filter delays by half its length; the discriminator stands between
    // two working samples.
    return (double(lowPass_.decimation() - 1) - lowPass_.delay()) / setup_.inputRate - 0.5 / workingRate();
}

void FmDemodulator::push(std::span<const float> audio, FrequencyTrack& track) {
    track.rate = workingRate();
    track.firstTime = firstTime();
    while (!audio.empty()) {
        const size_t piece = std::min(audio.size(), kPiece);
        const std::span<float> real(mixedReal_.data(), piece), imaginary(mixedImaginary_.data(), piece);
        mixer_.mix(audio.first(piece), real, imaginary);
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
    const auto working = audio.size() / size_t(std::lround(setup.inputRate / track.rate)) + 1;
    track.frequency.reserve(working);
    track.amplitude.reserve(working);
    demodulator.push(audio, track);
    return track;
}
