// The filter's sum runs in a fixed number of lanes: tap i goes into lane
// i % kLanes, and the lanes are added in one fixed tree at the end. The
// lanes make the sum fast (no chain of dependent additions from the first
// tap to the last) and keep its order the same on every processor and in
// every build, so a recording always gives the same picture. The lanes are
// held as vectors of four floats (every x86-64 processor has them) or of
// eight where the processor has AVX2: the same additions in the same order
// either way (no fused multiply-add), only fewer instructions.
#include "decimating_low_pass.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// A Hamming window's transition is about 3.3 / N of the sample rate.
constexpr double kHammingTransition = 3.3;

constexpr size_t kLanes = 16;

using Vector4 = float __attribute__((vector_size(4 * sizeof(float))));
using Vector8 = float __attribute__((vector_size(8 * sizeof(float))));

template <typename Vector>
struct Lanes {
    static constexpr size_t kWidth = sizeof(Vector) / sizeof(float), kVectors = kLanes / kWidth;
    Vector real[kVectors] = {}, imaginary[kVectors] = {};
};

// Vectors go by reference: as values they would be passed differently with
// and without the wider registers.
template <typename Vector>
[[gnu::always_inline]] inline void load(Vector& vector, const float* from) {
    std::memcpy(&vector, from, sizeof vector);
}

// The lanes' sum, halves first: the same tree for every vector width.
template <typename Vector, size_t Vectors>
[[gnu::always_inline]] inline float total(const Vector (&vectors)[Vectors]) {
    float part[kLanes];
    static_assert(sizeof part == sizeof vectors);
    std::memcpy(part, vectors, sizeof part);
#pragma GCC unroll 4
    for (size_t width = kLanes / 2; width > 0; width /= 2)
#pragma GCC unroll 8
        for (size_t i = 0; i < width; ++i) part[i] += part[i + width];
    return part[0];
}

// One output: the window of samples (oldest first) against the taps.
template <typename Vector>
[[gnu::always_inline]] inline std::complex<float> filterOne(const float* taps, const float* real,
                                                            const float* imaginary, size_t length) {
    constexpr size_t kWidth = Lanes<Vector>::kWidth, kVectors = Lanes<Vector>::kVectors;
    Lanes<Vector> sum;
    for (size_t i = 0; i < length; i += kLanes) {
        // Unrolled, so that the vectors stay in registers at every optimisation level.
#pragma GCC unroll 4
        for (size_t v = 0; v < kVectors; ++v) {
            Vector tap, sampleReal, sampleImaginary;
            load(tap, taps + i + v * kWidth);
            load(sampleReal, real + i + v * kWidth);
            load(sampleImaginary, imaginary + i + v * kWidth);
            const Vector productReal = tap * sampleReal;
            const Vector productImaginary = tap * sampleImaginary;
            sum.real[v] += productReal;
            sum.imaginary[v] += productImaginary;
        }
    }
    return {total(sum.real), total(sum.imaginary)};
}

template <typename Vector>
[[gnu::always_inline]] inline size_t filterAll(const FilterRun& run, std::vector<std::complex<float>>& output) {
    size_t end = run.firstEnd;
    for (; end < run.samples; end += run.decimation) {
        const size_t start = end + 1 - run.length;
        output.push_back(filterOne<Vector>(run.taps, run.real + start, run.imaginary + start, run.length));
    }
    return end;
}

size_t filterPortable(const FilterRun& run, std::vector<std::complex<float>>& output) {
    return filterAll<Vector4>(run, output);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) size_t filterAvx2(const FilterRun& run, std::vector<std::complex<float>>& output) {
    return filterAll<Vector8>(run, output);
}
#endif

}  // namespace

FilterKernel portableFilterKernel() { return filterPortable; }

FilterKernel filterKernel() {
#if defined(__x86_64__)
    // Asked once: in a virtual machine every question goes to the host.
    static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    if (avx2) return filterAvx2;
#endif
    return filterPortable;
}

std::vector<float> lowPassTaps(double cutoff, double transition, unsigned rate) {
    const size_t count = static_cast<size_t>(std::ceil(kHammingTransition * rate / transition)) | 1;
    std::vector<float> taps(count);
    const double middle = double(count - 1) / 2;
    const double normalised = cutoff / rate;
    double sum = 0;
    for (size_t i = 0; i < count; ++i) {
        const double x = double(i) - middle;
        const double sinc = x == 0 ? 2 * normalised
                                   : std::sin(2 * std::numbers::pi * normalised * x) / (std::numbers::pi * x);
        const double window = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * double(i) / double(count - 1));
        taps[i] = float(sinc * window);
        sum += sinc * window;
    }
    for (float& tap : taps) tap = float(tap / sum);
    return taps;
}

DecimatingLowPass::DecimatingLowPass(std::span<const float> taps, size_t decimation, FilterKernel kernel)
    : tapCount_(taps.size()), decimation_(decimation), kernel_(kernel) {
    const size_t padded = (taps.size() + kLanes - 1) / kLanes * kLanes;
    taps_.assign(padded - taps.size(), 0.0f);
    taps_.insert(taps_.end(), taps.begin(), taps.end());
    // Silence before the first sample.
    real_.assign(padded - 1, 0.0f);
    imaginary_.assign(padded - 1, 0.0f);
    nextEnd_ = padded - 1 + decimation - 1;
}

void DecimatingLowPass::push(std::span<const float> real, std::span<const float> imaginary,
                             std::vector<std::complex<float>>& output) {
    real_.insert(real_.end(), real.begin(), real.end());
    imaginary_.insert(imaginary_.end(), imaginary.begin(), imaginary.end());
    const size_t length = taps_.size();
    nextEnd_ = kernel_({taps_.data(), real_.data(), imaginary_.data(), length, real_.size(), nextEnd_, decimation_},
                       output);
    // The history the next outputs need: the last length - 1 samples.
    const size_t drop = real_.size() - (length - 1);
    real_.erase(real_.begin(), real_.begin() + std::ptrdiff_t(drop));
    imaginary_.erase(imaginary_.begin(), imaginary_.begin() + std::ptrdiff_t(drop));
    nextEnd_ -= drop;
}
