// Rendering speed of the simulated PC: one minute of a picture-like tone
// sequence (a new speaker divisor at every tick of a 2000-per-second sample
// clock) at 48000 Hz into a WAV file. The counter "realtime" is how many
// times faster than real time the minute renders (goal: 2000, a minute in 30 ms).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <random>

#include "simulated_pc.h"
#include "wav_file_sink.h"

namespace {

// The picture handler's work on the hardware: a divisor from a tone table
// for every Sample, the fractional sample clock, the end of interrupt.
struct PictureLikeHandler {
    SimulatedPc* pc;
    std::array<uint16_t, 64> toneTable{};
    std::array<uint8_t, 4096> samples{};
    size_t index = 0;
    uint16_t fraction = 0;

    static void entry(void* context) {
        auto* self = static_cast<PictureLikeHandler*>(context);
        self->pc->loadTimer2(self->toneTable[self->samples[self->index++ % self->samples.size()]]);
        uint16_t sum = static_cast<uint16_t>(self->fraction + 19365);
        self->pc->loadTimer0(sum & 0x8000 ? 597 : 596);
        self->fraction = sum & 0x7FFF;
        self->pc->endOfInterrupt();
    }
};

void renderMinute(benchmark::State& state, Waveform waveform) {
    const auto path = std::filesystem::temp_directory_path() / ("olmar_bench_" + std::to_string(getpid()) + ".wav");
    std::mt19937 random(1);
    for (auto _ : state) {
        std::unique_ptr<WavFileSink> sink;
        const PlatformStatus error = WavFileSink::open(path, 48000, sink);
        if (!sink) {
            state.SkipWithError(error.text.c_str());
            return;
        }
        SimulatedPc pc(sink.get(), nullptr, {48000, waveform, Pacing::foreground});
        PictureLikeHandler handler{&pc};
        for (int i = 0; i < 64; ++i) handler.toneTable[i] = static_cast<uint16_t>(kPcInputClock / (2300 - 600 * (63 - i) / 63));
        for (auto& s : handler.samples) s = static_cast<uint8_t>(random() % 64);
        pc.speakerOn();
        pc.loadTimer0(596);
        pc.setTimerVector({&PictureLikeHandler::entry, &handler});
        pc.runFor(60ull * SimulatedPc::kInputClock);
        pc.stop();
    }
    std::filesystem::remove(path);
    state.counters["realtime"] =
        benchmark::Counter(60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RenderMinuteSine(benchmark::State& state) { renderMinute(state, Waveform::sine); }
void BM_RenderMinuteSquare(benchmark::State& state) { renderMinute(state, Waveform::square); }

BENCHMARK(BM_RenderMinuteSine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderMinuteSquare)->Unit(benchmark::kMillisecond);

}  // namespace
