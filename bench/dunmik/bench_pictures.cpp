#include "bench_pictures.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "fax_file.h"
#include "line_record.h"
#include "plane_encoder.h"

namespace {

// Smooth shapes with fine grain, like a scanned photograph.
BenchPicture photo(const std::string& name, PixelMode mode, int levels, int size) {
    BenchPicture picture{name, mode, size, size, std::vector<uint8_t>(size_t(size) * size)};
    std::mt19937 generator(1600);
    std::normal_distribution<double> grain(0.0, 0.03);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double v = 0.5 + 0.3 * std::sin(x / 97.0) * std::cos(y / 61.0) +
                       0.12 * std::sin((x + 2 * y) / 23.0) + 0.08 * (x - y) / size + grain(generator);
            int level = static_cast<int>(v * (levels - 1) + 0.5);
            picture.pixels[size_t(y) * size + x] = static_cast<uint8_t>(std::clamp(level, 0, levels - 1));
        }
    }
    return picture;
}

// A weather chart: white paper, a black grid and smooth curves.
BenchPicture chart(const std::string& name, int size) {
    BenchPicture picture{name, pixelMode16Greys, size, size, std::vector<uint8_t>(size_t(size) * size, 15)};
    auto dot = [&](int x, int y) {
        if (x >= 0 && x < size && y >= 0 && y < size) picture.pixels[size_t(y) * size + x] = 0;
    };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (x % 200 == 0 || y % 200 == 0) dot(x, y);
        }
    }
    for (int curve = 0; curve < 12; ++curve) {
        for (int x = 0; x < size; ++x) {
            int y = static_cast<int>(100 + curve * 120 + 60 * std::sin(x / (80.0 + 9 * curve) + curve));
            dot(x, y);
            dot(x, y + 1);
        }
    }
    return picture;
}

}  // namespace

std::vector<BenchPicture> benchPictures() {
    std::vector<BenchPicture> pictures;
    pictures.push_back(photo("photo64", pixelMode64Greys, 64, 1600));
    pictures.push_back(photo("photo16", pixelMode16Greys, 16, 1600));
    pictures.push_back(chart("chart16", 1600));
    pictures.push_back(photo("photo16_400", pixelMode16Greys, 16, 400));
    pictures.push_back(chart("chart16_400", 400));
    return pictures;
}

bool writeBenchFaxFile(const std::string& path, const BenchPicture& picture) {
    FaxFile file;
    if (createFaxFile(path, static_cast<uint16_t>(picture.width), 576, picture.height,
                      picture.mode == pixelMode64Greys, file) != 0) {
        return false;
    }
    std::vector<uint8_t> codes(maxEncodedPlaneSize(static_cast<size_t>(picture.width)));
    for (int y = 0; y < picture.height; ++y) {
        std::span<const uint8_t> row(picture.pixels.data() + size_t(y) * picture.width,
                                     static_cast<size_t>(picture.width));
        for (int plane = picture.mode; plane >= 0; --plane) {
            size_t size = encodePlane(row, plane, codes);
            if (!writeLineRecord(file, std::span<const uint8_t>(codes).first(size))) return false;
        }
    }
    return writeEndMarker(file) && file.close();
}
