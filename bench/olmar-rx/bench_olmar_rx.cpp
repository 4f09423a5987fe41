// The receiver's goals on the bundled 800 x 600 test chart, sent by torva
// at 120 lines per minute and received at 11025 and 48000 Hz: mean error against the source clean and in
// noise, slant at +-300 ppm of clock error, the first line and the
// horizontal alignment; the decoding speed of a ten-minute recording at
// 11025 and 48000 Hz, and live reception's share of one core. The figures
// are counters of the benchmarks.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>

#include "audio_input.h"
#include "live_receiver.h"
#include "rx_test_support.h"

namespace {

struct Chart {
    TemporaryFolder folder;
    ReceivedPicture source;
    std::map<unsigned, Audio> audio;  // torva's transmission by sample rate
};

Chart& chart() {
    static Chart* made = [] {
        auto* c = new Chart;
        std::filesystem::copy_file(TESTCHART, c->folder.file("testchart.gif"));
        const std::string command = "cd '" + c->folder.path().string() + "' && '" KAVREL_EXECUTABLE
                                    "' -6 testchart.gif >/dev/null";
        if (std::system(command.c_str()) != 0) std::abort();
        c->source = readFaxPicture(c->folder.file("testchart.001"));
        return c;
    }();
    return *made;
}

const Audio& chartAt(unsigned rate) {
    Chart& c = chart();
    auto found = c.audio.find(rate);
    if (found != c.audio.end()) return found->second;
    TorvaRender render;
    render.linesPerMinute = 120;
    render.rate = rate;
    const std::string wav = c.folder.file("sent" + std::to_string(rate) + ".wav");
    renderWithTorva(c.folder.file("testchart.001"), wav, render);
    return c.audio.emplace(rate, readAudio(wav)).first->second;
}

void report(benchmark::State& state, const Audio& audio) {
    ReceiverOptions options;
    options.model.pixels = 800;
    Reception reception;
    for (auto _ : state) reception = receiveAudio(audio, options);
    const Comparison match = compare(reception.picture, chart().source);
    state.counters["mean_error_of_255"] = match.meanError;
    state.counters["shift_x_px"] = match.shiftX;
    state.counters["shift_y_lines"] = match.shiftY;
    state.counters["slant_px"] = match.slant;
    state.counters["lines"] = reception.picture.lines;
    state.counters["ppm"] = reception.report.clockPpm;
    state.counters["x_real_time"] =
        benchmark::Counter(double(audio.samples.size()) / audio.rate * double(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void ChartClean(benchmark::State& state) { report(state, chartAt(unsigned(state.range(0)))); }

void ChartNoise(benchmark::State& state) {
    Audio noisy = chartAt(unsigned(state.range(1)));
    addNoise(noisy, double(state.range(0)));
    report(state, noisy);
}

// Rendered at 10000 or 50000 Hz and declared 3 or 15 samples a second off:
// 300 ppm of clock error.
void ChartClock(benchmark::State& state) {
    Audio declared = chartAt(unsigned(state.range(0)));
    declared.rate = unsigned(state.range(0) + state.range(1));
    report(state, declared);
}

// A ten-minute recording at the rate given, read from its file and decoded.
void TenMinutes(benchmark::State& state) {
    const auto rate = unsigned(state.range(0));
    static TemporaryFolder folder;
    const std::string wav = folder.file("long" + std::to_string(rate) + ".wav");
    if (!std::filesystem::exists(wav)) {
        if (!std::filesystem::exists(folder.file("long.001"))) writeFaxPicture(testPattern(800, 1126), folder.file("long"));
        TorvaRender render;
        render.linesPerMinute = 120;
        render.rate = rate;
        renderWithTorva(folder.file("long.001"), wav, render);
    }
    double seconds = 0;
    for (auto _ : state) {
        AudioRecording recording;
        std::string error;
        readRecording(wav, 1, recording, error);
        seconds = double(recording.samples.size()) / recording.rate;
        ReceiverOptions options;
        options.model.pixels = 800;
        benchmark::DoNotOptimize(receiveRecording(recording.samples, recording.rate, options));
    }
    state.counters["recording_s"] = seconds;
    state.counters["x_real_time"] =
        benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Live reception: the chart's transmission rendered at the rate given (a
// sound device gives 11025 Hz where it can, else often 48000 Hz) fed in
// sound-card blocks of a tenth of a second. The share of one core is the
// CPU time over the audio's duration.
void Live(benchmark::State& state) {
    const Audio& audio = chartAt(unsigned(state.range(0)));
    int pictures = 0;
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state) {
        ReceiverOptions options;
        options.model.pixels = 800;
        LiveReceiver live(audio.rate, options, [&](const Reception&, double) { ++pictures; }, nullptr);
        const size_t block = audio.rate / 10;
        for (size_t at = 0; at < audio.samples.size(); at += block)
            live.feed(std::span(audio.samples).subspan(at, std::min(block, audio.samples.size() - at)));
        live.finish();
    }
    const double seconds = double(audio.samples.size()) / audio.rate;
    state.counters["pictures"] = pictures;
    state.counters["recording_s"] = seconds;
    // CPU seconds per audio second, as a percentage of one core.
    const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC / double(state.iterations());
    state.counters["core_percent"] = 100 * cpu / seconds;
}

}  // namespace

BENCHMARK(ChartClean)->Arg(11025)->Arg(48000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ChartNoise)
    ->Args({20, 11025})->Args({10, 11025})->Args({20, 48000})->Args({10, 48000})
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ChartClock)
    ->Args({10000, 3})->Args({10000, -3})->Args({50000, 15})->Args({50000, -15})
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(TenMinutes)->Arg(11025)->Arg(48000)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(Live)->Arg(11025)->Arg(48000)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
