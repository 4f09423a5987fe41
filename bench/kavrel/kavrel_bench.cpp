// kavrel's whole conversion (reading, LZW decoding, colour tables, plane
// encoding, writing the fax picture file) beside the decoding alone of the
// same GIF by giflib (DGifSlurp) and by Wuffs, the fastest GIF decoder at
// hand (where its release file is there), on the pictures of bench_gifs.h;
// and the conversion of a true-colour photo as PNG and as JPEG beside
// libspng and TurboJPEG decoding the same file (bench_camera.h).
//
//   kavrel_bench [benchmark flags]
//   kavrel_bench --write-pictures DIR   also leaves DIR/<picture>.gif, for
//                                       timing the kavrel program as a whole
//                                       beside giflib_gif_decode and
//                                       wuffs_gif_decode, and the camera
//                                       photo as DIR/camera.png and .jpg
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_camera.h"
#include "bench_gifs.h"
#include "conversion_state.h"
#include "gif_reader.h"
#include "kavrel_driver.h"
#include "lzw_decoder.h"
#include "peer_decoders.h"

namespace {

// The conversions measured: picture and kavrel's options.
struct Conversion {
    const char* picture;
    std::vector<std::string> options;
};
const Conversion kConversions[] = {
    {"photo256", {}}, {"photo256", {"-6"}}, {"photo256", {"-s"}}, {"photo256i", {}}, {"photo256i", {"-6"}},
    {"photo16", {}},  {"photo64", {"-6"}},  {"chart16", {}},      {"chart16", {"-6"}}, {"small400", {}},
};

void kavrelConvert(benchmark::State& state, std::vector<std::string> arguments, std::FILE* messages) {
    for (auto _ : state)
        if (runKavrel(arguments, messages) != 0) state.SkipWithError("kavrel failed");
}

// The rows of the LZW decoder taken and dropped: what the decoding does in
// a conversion, but for handing the rows on.
struct DroppedRows : RowSink {
    int beginPass(int) override { return 0; }
    void row(std::span<const uint8_t> pixels, int, int) override { benchmark::DoNotOptimize(pixels.data()); }
};

// kavrel's GIF reading and LZW decoding alone, for the same file.
void kavrelDecode(benchmark::State& state, std::string path, std::FILE* messages) {
    for (auto _ : state) {
        ConversionState conversion;
        conversion.messages = messages;
        conversion.inputName = path;
        DroppedRows rows;
        int result = reserveDecoderTables(conversion);
        if (result == 0) result = openGifPicture(conversion);
        if (result == 0) result = setUpBuffers(conversion);
        if (result == 0) result = decodeImage(conversion, rows);
        if (result != 0) state.SkipWithError("kavrel cannot decode the picture");
    }
}

void giflibDecode(benchmark::State& state, std::string path) {
    for (auto _ : state)
        if (giflibDecodeFile(path.c_str()) == 0) state.SkipWithError("giflib cannot read the picture");
}

void libraryDecode(benchmark::State& state, size_t (*decode)(const std::string&), std::string path) {
    for (auto _ : state)
        if (decode(path) == 0) state.SkipWithError("the library cannot read the picture");
}

#if defined(PEER_WUFFS)
// Reading the file is part of what is measured, as it is for the others.
void wuffsDecodeFile(benchmark::State& state, std::string path) {
    for (auto _ : state) {
        std::ifstream file(path, std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (wuffsDecode(data.data(), data.size()) == 0) state.SkipWithError("Wuffs cannot read the picture");
    }
}
#endif

}  // namespace

int main(int argc, char** argv) {
    std::string pictureDirectory;
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--write-pictures") == 0 && i + 1 < argc) pictureDirectory = argv[++i];
        else arguments.push_back(argv[i]);
    }
    // The pictures live in a scratch folder that is the current folder, so
    // kavrel's names stay dot-free. It is made in $TMPDIR where that is set
    // (a tmpfs keeps the disk's writeback out of the figures).
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/kavrel_bench_XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    const std::filesystem::path folder = pattern;
    std::filesystem::current_path(folder);
    if (!writeBenchGifs(".") || !writeCameraPictures(".") ||
        (!pictureDirectory.empty() && (!writeBenchGifs(pictureDirectory) || !writeCameraPictures(pictureDirectory))))
        return 1;
    std::FILE* messages = std::fopen("/dev/null", "w");

    for (const BenchGif& gif : benchGifs()) {
        const std::string file = gif.name + ".gif";
        benchmark::RegisterBenchmark(std::string("giflib_decode/").append(gif.name).c_str(), giflibDecode, file)
            ->Unit(benchmark::kMillisecond);
#if defined(PEER_WUFFS)
        benchmark::RegisterBenchmark(std::string("wuffs_decode/").append(gif.name).c_str(), wuffsDecodeFile, file)
            ->Unit(benchmark::kMillisecond);
#endif
        benchmark::RegisterBenchmark(std::string("kavrel_decode/").append(gif.name).c_str(), kavrelDecode, file,
                                     messages)
            ->Unit(benchmark::kMillisecond);
        for (const Conversion& conversion : kConversions) {
            if (gif.name != conversion.picture) continue;
            std::string name = std::string("kavrel/").append(gif.name);
            for (const std::string& option : conversion.options) name.append("_").append(option, 1);
            std::vector<std::string> convert = conversion.options;
            convert.push_back(conversion.picture);
            convert.push_back("out");
            benchmark::RegisterBenchmark(name.c_str(), kavrelConvert, convert, messages)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RegisterBenchmark("spng_decode/camera_png", libraryDecode, spngDecodeFile, std::string("camera.png"))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("turbojpeg_decode/camera_jpg", libraryDecode, turboJpegDecodeFile,
                                 std::string("camera.jpg"))
        ->Unit(benchmark::kMillisecond);
    // The camera photo converted, beside its own library's decoding.
    for (const char* file : {"camera.png", "camera.jpg"})
        for (const char* option : {"", "-6", "-s"}) {
            std::vector<std::string> convert = {file, "out"};
            if (*option != 0) convert.insert(convert.begin(), option);
            std::string name = std::string("kavrel/").append(file);
            if (*option != 0) name.append("_").append(option + 1);
            benchmark::RegisterBenchmark(name.c_str(), kavrelConvert, convert, messages)
                ->Unit(benchmark::kMillisecond);
        }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::fclose(messages);
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
