// kavrel's whole conversion (reading, LZW decoding, colour tables, plane
// encoding, writing the fax picture file) against giflib decoding the same
// GIF into memory with DGifSlurp, for a photo-like 256-colour picture and a
// chart-like picture of 1600 x 1600 pixels.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kavrel_driver.h"

namespace {
constexpr int kSize = 1600;

bool writeGif(const std::string& path, const std::vector<uint8_t>& pixels, const std::vector<GifColorType>& map) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) return false;
    ColorMapObject* colours = GifMakeMapObject(static_cast<int>(map.size()), map.data());
    int bits = 1;
    while ((1 << bits) < static_cast<int>(map.size())) ++bits;
    bool ok = EGifPutScreenDesc(gif, kSize, kSize, bits, 0, colours) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, kSize, kSize, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < kSize; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(pixels.data()) + static_cast<size_t>(y) * kSize, kSize) ==
             GIF_OK;
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    GifFreeMapObject(colours);
    return ok;
}

// Soft gradients with grain over a 256-colour map of many hues.
void writePhoto(const std::string& path) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize);
    uint32_t noise = 1;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            noise = noise * 1103515245u + 12345u;
            double v = 128 + 70 * std::sin(x / 97.0) * std::cos(y / 131.0) + 40 * std::sin((x + y) / 53.0) +
                       static_cast<int>((noise >> 16) % 13) - 6;
            pixels[static_cast<size_t>(y) * kSize + x] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
        }
    std::vector<GifColorType> map(256);
    for (int i = 0; i < 256; ++i)
        map[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>((i * 7) & 0xFF),
                  static_cast<GifByteType>(255 - i)};
    writeGif(path, pixels, map);
}

// Flat grey fields, wedges and thin lines in 64 greys.
void writeChart(const std::string& path) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize, 63);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            uint8_t& p = pixels[static_cast<size_t>(y) * kSize + x];
            if (y < 200) p = static_cast<uint8_t>(x * 64 / kSize);
            else if (y < 400) p = static_cast<uint8_t>((x / 100) * 4);
            else if (y < 800 && (x / (1 + y / 100 % 4)) % 2 == 0 && x < 800) p = 0;
            else if ((x - y) % 97 == 0 || (x + y) % 89 == 0) p = 0;
            else if (y > 1200 && (x - 800) * (x - 800) + (y - 1400) * (y - 1400) < 150 * 150) p = 20;
        }
    std::vector<GifColorType> map(64);
    for (int i = 0; i < 64; ++i) {
        auto v = static_cast<GifByteType>(i * 255 / 63);
        map[i] = {v, v, v};
    }
    writeGif(path, pixels, map);
}

// The pictures live in a scratch folder that is the current folder, so
// kavrel's names stay dot-free.
struct Pictures {
    Pictures() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kavrelbenchXXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        std::filesystem::current_path(folder);
        writePhoto("photo.gif");
        writeChart("chart.gif");
        messages = std::fopen("/dev/null", "w");
    }
    ~Pictures() {
        std::fclose(messages);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
    std::FILE* messages;
};

Pictures& pictures() {
    static Pictures made;
    return made;
}

void giflibSlurp(benchmark::State& state, const char* name) {
    pictures();
    for (auto _ : state) {
        int error = 0;
        GifFileType* gif = DGifOpenFileName(name, &error);
        if (!gif || DGifSlurp(gif) != GIF_OK) state.SkipWithError("giflib cannot read the picture");
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits[0]);
        DGifCloseFile(gif, &error);
    }
}

void kavrelConvert(benchmark::State& state, const char* base, bool sixtyFour) {
    Pictures& made = pictures();
    std::vector<std::string> arguments = {base, "out"};
    if (sixtyFour) arguments.insert(arguments.begin(), "-6");
    for (auto _ : state)
        if (runKavrel(arguments, made.messages) != 0) state.SkipWithError("kavrel failed");
}

BENCHMARK_CAPTURE(giflibSlurp, photo, "photo.gif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(kavrelConvert, photo_16_greys, "photo", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(kavrelConvert, photo_64_greys, "photo", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(giflibSlurp, chart, "chart.gif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(kavrelConvert, chart_16_greys, "chart", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(kavrelConvert, chart_64_greys, "chart", true)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
