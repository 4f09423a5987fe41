// Rendering a whole picture transmission into a WAV file as fast as the
// CPU allows: a 1600-pixel, 1000-line picture of 64 greys at 120 lines per
// minute (about 9 minutes of signal) on the speaker path at 48000 Hz and
// at 11025 Hz. The figure that matters is the counter "realtime": seconds
// of signal per second of wall-clock time.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "fax_header.h"
#include "line_record.h"
#include "plane_encoder.h"
#include "simulated_pc.h"
#include "text_console.h"
#include "text_windows.h"
#include "torva_session.h"
#include "transmission.h"
#include "wav_file_sink.h"

namespace {

constexpr uint16_t kWidth = 1600;
constexpr int kLines = 1000;

// A smooth picture with detail, so that every plane has runs and literals.
uint8_t level(int line, int x) {
    const double v = 31.5 + 20 * std::sin(x / 37.0) * std::cos(line / 23.0) + 11 * std::sin((x + line) / 7.0);
    return static_cast<uint8_t>(std::lround(std::fmin(63, std::fmax(0, v))));
}

std::string writePicture(const std::filesystem::path& directory) {
    const std::string file = (directory / "picture.001").string();
    FaxFile fax;
    createFaxFile(file, kWidth, 288, kLines, true, fax);
    std::vector<uint8_t> row(kWidth), codes(maxEncodedPlaneSize(kWidth));
    for (int line = 0; line < kLines; ++line) {
        for (int x = 0; x < kWidth; ++x) row[x] = level(line, x);
        for (int plane = 5; plane >= 0; --plane)
            writeLineRecord(fax, std::span<const uint8_t>(codes.data(), encodePlane(row, plane, codes)));
    }
    writeEndMarker(fax);
    fax.close();
    return file;
}

void BM_RenderPictureTransmissionToWav(benchmark::State& state) {
    char pattern[] = "/tmp/torva-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::filesystem::path directory = pattern;
    const std::string picture = writePicture(directory);
    const std::string wav = (directory / "transmission.wav").string();
    double signalSeconds = 0;
    for (auto _ : state) {
        const auto rate = static_cast<unsigned>(state.range(0));
        std::unique_ptr<WavFileSink> sink;
        WavFileSink::open(wav, rate, sink);
        SimulatedPc pc(sink.get(), nullptr, MachineOptions{rate, Waveform::sine, Pacing::foreground});
        TextConsole console;
        WindowStack windows(console);
        TorvaSession session{pc, console, windows};
        openFaxFile(picture, session.pictureInfo, session.pictureFile);
        session.currentPictureFile = 0;
        sendPicture(session);
        pc.stop();
        signalSeconds += double(pc.now()) / SimulatedPc::kInputClock;
    }
    state.counters["signal_s"] = signalSeconds / state.iterations();
    state.counters["realtime"] = benchmark::Counter(signalSeconds, benchmark::Counter::kIsRate);
    std::filesystem::remove_all(directory);
}
BENCHMARK(BM_RenderPictureTransmissionToWav)->Arg(48000)->Arg(11025)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
