// kavrel's whole conversion (reading, LZW decoding, colour tables, plane
// encoding, writing the fax picture file) against giflib decoding the same
// GIF into memory with DGifSlurp, for a photo-like 256-colour picture and a
// chart-like picture of 1600 x 1600 pixels; and the conversion of a
// true-colour photo of 1600 x 1600 pixels as PNG and as JPEG against
// libspng and TurboJPEG decoding the same file into memory.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <spng.h>
#include <stdlib.h>
#include <turbojpeg.h>

#include <algorithm>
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

// Soft gradients of many hues with grain, one colour of its own for almost
// every pixel, as a camera writes them.
std::vector<uint8_t> truePhoto() {
    std::vector<uint8_t> rgb(static_cast<size_t>(kSize) * kSize * 3);
    uint32_t noise = 7;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            uint8_t* pixel = &rgb[(static_cast<size_t>(y) * kSize + x) * 3];
            for (int c = 0; c < 3; ++c) {
                noise = noise * 1103515245u + 12345u;
                double v = 128 + 80 * std::sin(x / (60.0 + 20 * c)) * std::cos(y / (90.0 - 15 * c)) +
                           30 * std::sin((x - y) / 41.0) + static_cast<int>((noise >> 16) % 9) - 4;
                pixel[c] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
            }
        }
    return rgb;
}

void writeFile(const std::string& path, const void* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
}

void writePng(const std::string& path, const std::vector<uint8_t>& rgb) {
    spng_ctx* png = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(png, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr header{};
    header.width = kSize;
    header.height = kSize;
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    spng_set_ihdr(png, &header);
    if (spng_encode_image(png, rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) != 0) std::abort();
    size_t size = 0;
    int error = 0;
    void* bytes = spng_get_png_buffer(png, &size, &error);
    if (!bytes) std::abort();
    writeFile(path, bytes, size);
    std::free(bytes);
    spng_ctx_free(png);
}

void writeJpeg(const std::string& path, const std::vector<uint8_t>& rgb) {
    tjhandle handle = tjInitCompress();
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    if (tjCompress2(handle, rgb.data(), kSize, 0, kSize, TJPF_RGB, &bytes, &size, TJSAMP_420, 90, 0) != 0)
        std::abort();
    writeFile(path, bytes, size);
    tjFree(bytes);
    tjDestroy(handle);
}

std::vector<uint8_t> readFile(const char* path) {
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return bytes;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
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
        const std::vector<uint8_t> rgb = truePhoto();
        writePng("camera.png", rgb);
        writeJpeg("camera.jpg", rgb);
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

// The file read and decoded into memory by its own library, as kavrel's
// conversion must read and decode it too.
void spngDecode(benchmark::State& state, const char* name) {
    pictures();
    for (auto _ : state) {
        const std::vector<uint8_t> file = readFile(name);
        spng_ctx* png = spng_ctx_new(0);
        spng_set_png_buffer(png, file.data(), file.size());
        size_t size = 0;
        spng_decoded_image_size(png, SPNG_FMT_RGBA8, &size);
        std::vector<uint8_t> rgba(size);
        if (spng_decode_image(png, rgba.data(), size, SPNG_FMT_RGBA8, 0) != 0) state.SkipWithError("libspng failed");
        benchmark::DoNotOptimize(rgba.data());
        spng_ctx_free(png);
    }
}

void turboJpegDecode(benchmark::State& state, const char* name) {
    pictures();
    for (auto _ : state) {
        std::vector<uint8_t> file = readFile(name);
        tjhandle handle = tjInitDecompress();
        std::vector<uint8_t> rgb(static_cast<size_t>(kSize) * kSize * 3);
        if (tjDecompress2(handle, file.data(), file.size(), rgb.data(), kSize, 0, kSize, TJPF_RGB, 0) != 0)
            state.SkipWithError("TurboJPEG failed");
        benchmark::DoNotOptimize(rgb.data());
        tjDestroy(handle);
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
BENCHMARK_CAPTURE(spngDecode, camera_png, "camera.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(kavrelConvert, camera_png_16_greys, "camera.png", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(kavrelConvert, camera_png_64_greys, "camera.png", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(turboJpegDecode, camera_jpeg, "camera.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(kavrelConvert, camera_jpeg_16_greys, "camera.jpg", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(kavrelConvert, camera_jpeg_64_greys, "camera.jpg", true)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
