// dunmik's whole conversion of a fax picture file (reading, decoding, LZW
// encoding, writing the GIF) beside giflib's encoder alone (EGifPutLine)
// writing the same pixels.
//
//   dunmik_bench [benchmark flags]
//   dunmik_bench --write-pictures DIR   also leaves DIR/<picture>.raw (one
//                                       byte per pixel, for giflib_gif_encode
//                                       and pillow_gif_save.py) and
//                                       DIR/<picture>.fax (for timing the
//                                       dunmik program as a whole)
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include "bench_pictures.h"
#include "dunmik_driver.h"

namespace {

std::string gWorkDirectory;

void dunmikConversion(benchmark::State& state, const BenchPicture& picture) {
    const std::string fax = gWorkDirectory + picture.name + ".fax";
    const std::string gif = gWorkDirectory + picture.name + "_dunmik";
    std::FILE* out = std::fopen("/dev/null", "w");
    const std::vector<std::string> arguments = {fax, gif};
    for (auto _ : state) {
        if (runDunmik(arguments, out, [] { return false; }) != 0) state.SkipWithError("dunmik failed");
    }
    std::fclose(out);
    state.SetItemsProcessed(state.iterations() * picture.width * picture.height);
}

void giflibEncoding(benchmark::State& state, const BenchPicture& picture) {
    const std::string path = gWorkDirectory + picture.name + "_giflib.gif";
    const int entries = 2 << picture.mode;
    std::vector<GifColorType> ramp(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        auto grey = static_cast<GifByteType>(i * 255 / (entries - 1));
        ramp[i] = {grey, grey, grey};
    }
    ColorMapObject* map = GifMakeMapObject(entries, ramp.data());
    std::vector<GifPixelType> row(static_cast<size_t>(picture.width));
    for (auto _ : state) {
        int error = 0;
        GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
        if (gif == nullptr) {
            state.SkipWithError("EGifOpenFileName failed");
            break;
        }
        EGifPutScreenDesc(gif, picture.width, picture.height, 6, 0, map);
        EGifPutImageDesc(gif, 0, 0, picture.width, picture.height, false, nullptr);
        for (int y = 0; y < picture.height; ++y) {
            // EGifPutLine takes a writable row; copying one row costs nothing next to encoding it.
            std::memcpy(row.data(), picture.pixels.data() + size_t(y) * picture.width, row.size());
            EGifPutLine(gif, row.data(), picture.width);
        }
        EGifCloseFile(gif, &error);
    }
    GifFreeMapObject(map);
    state.SetItemsProcessed(state.iterations() * picture.width * picture.height);
}

}  // namespace

int main(int argc, char** argv) {
    std::string pictureDirectory;
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--write-pictures") == 0 && i + 1 < argc) {
            pictureDirectory = argv[++i];
        } else {
            arguments.push_back(argv[i]);
        }
    }
    char pattern[] = "/tmp/dunmik_bench_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    gWorkDirectory = std::string(pattern) + "/";

    static const std::vector<BenchPicture> pictures = benchPictures();
    for (const BenchPicture& picture : pictures) {
        if (!writeBenchFaxFile(gWorkDirectory + picture.name + ".fax", picture)) return 1;
        if (!pictureDirectory.empty()) {
            const std::string base = pictureDirectory + "/" + picture.name;
            std::ofstream raw(base + ".raw", std::ios::binary);
            raw.write(reinterpret_cast<const char*>(picture.pixels.data()),
                      static_cast<std::streamsize>(picture.pixels.size()));
            if (!writeBenchFaxFile(base + ".fax", picture)) return 1;
        }
        benchmark::RegisterBenchmark(("dunmik_conversion/" + picture.name).c_str(), dunmikConversion,
                                     picture)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("giflib_EGifPutLine/" + picture.name).c_str(), giflibEncoding,
                                     picture)->Unit(benchmark::kMillisecond);
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (const BenchPicture& picture : pictures) {
        for (const char* suffix : {".fax", "_dunmik.gif", "_giflib.gif"}) {
            std::remove((gWorkDirectory + picture.name + suffix).c_str());
        }
    }
    ::rmdir(pattern);
    return 0;
}
