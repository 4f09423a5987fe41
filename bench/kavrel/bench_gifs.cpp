#include "bench_gifs.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct Picture {
    int size;
    std::vector<uint8_t> pixels;
    std::vector<GifColorType> map;
    bool interlaced = false;
};

bool writeGif(const std::string& path, const Picture& picture) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) return false;
    ColorMapObject* colours = GifMakeMapObject(static_cast<int>(picture.map.size()), picture.map.data());
    int bits = 1;
    while ((1 << bits) < static_cast<int>(picture.map.size())) ++bits;
    const int size = picture.size;
    bool ok = EGifPutScreenDesc(gif, size, size, bits, 0, colours) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, size, size, picture.interlaced, nullptr) == GIF_OK;
    std::vector<int> order;
    if (picture.interlaced) {
        for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = start; y < size; y += step) order.push_back(y);
    } else {
        for (int y = 0; y < size; ++y) order.push_back(y);
    }
    std::vector<GifPixelType> row(static_cast<size_t>(size));
    for (int y : order) {
        if (!ok) break;
        std::copy_n(picture.pixels.begin() + static_cast<ptrdiff_t>(y) * size, size, row.begin());
        ok = EGifPutLine(gif, row.data(), size) == GIF_OK;
    }
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    GifFreeMapObject(colours);
    return ok;
}

// A photo-like scene: soft light and shade over a few large shapes, with
// fine texture, red, green and blue from 0 to 1.
void scene(double u, double v, double rgb[3]) {
    const double sky = 0.55 + 0.35 * std::cos(3.1 * v) * std::sin(2.3 * u + 0.7);
    const double hill = 0.5 + 0.5 * std::tanh(12 * (v - 0.62 - 0.08 * std::sin(7 * u)));
    const double texture = 0.06 * std::sin(90 * u + 40 * std::sin(9 * v)) * std::sin(70 * v);
    const double sun = std::exp(-((u - 0.7) * (u - 0.7) + (v - 0.25) * (v - 0.25)) * 40);
    rgb[0] = std::clamp((1 - hill) * (0.45 + 0.4 * sky) + hill * 0.35 + 0.5 * sun + texture, 0.0, 1.0);
    rgb[1] = std::clamp((1 - hill) * (0.55 + 0.3 * sky) + hill * (0.55 + texture * 3) + 0.4 * sun, 0.0, 1.0);
    rgb[2] = std::clamp((1 - hill) * (0.85 * sky + 0.1) + hill * 0.2 + 0.2 * sun - texture, 0.0, 1.0);
}

// Floyd-Steinberg error diffusion of a field of channels values per pixel:
// nearest picks a pixel's colour index and leaves what it misses in error.
template <typename Nearest>
std::vector<uint8_t> diffuse(int size, int channels, const std::vector<double>& field, Nearest nearest) {
    std::vector<double> work = field;
    std::vector<uint8_t> out(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double* value = &work[(static_cast<size_t>(y) * size + x) * channels];
            double error[3] = {};
            out[static_cast<size_t>(y) * size + x] = nearest(value, error);
            auto spread = [&](int dx, int dy, double weight) {
                if (x + dx < 0 || x + dx >= size || y + dy >= size) return;
                double* to = &work[(static_cast<size_t>(y + dy) * size + x + dx) * channels];
                for (int c = 0; c < channels; ++c) to[c] += error[c] * weight;
            };
            spread(1, 0, 7 / 16.0);
            spread(-1, 1, 3 / 16.0);
            spread(0, 1, 5 / 16.0);
            spread(1, 1, 1 / 16.0);
        }
    return out;
}

std::vector<double> sceneField(int size, bool grey) {
    const int channels = grey ? 1 : 3;
    std::vector<double> field(static_cast<size_t>(size) * size * channels);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double rgb[3];
            scene(static_cast<double>(x) / size, static_cast<double>(y) / size, rgb);
            double* to = &field[(static_cast<size_t>(y) * size + x) * channels];
            if (grey) to[0] = 0.3 * rgb[0] + 0.59 * rgb[1] + 0.11 * rgb[2];
            else std::copy(rgb, rgb + 3, to);
        }
    return field;
}

// 256 colours: a 6 x 7 x 6 cube (252) and four greys, dithered.
Picture colourPhoto(int size) {
    Picture picture{size, {}, {}};
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 7; ++g)
            for (int b = 0; b < 6; ++b)
                picture.map.push_back({static_cast<GifByteType>(r * 51), static_cast<GifByteType>(g * 255 / 6),
                                       static_cast<GifByteType>(b * 51)});
    for (int k = 1; k <= 4; ++k) {
        auto v = static_cast<GifByteType>(k * 51 - 25);
        picture.map.push_back({v, v, v});
    }
    picture.pixels = diffuse(size, 3, sceneField(size, false), [](double* value, double* error) {
        int level[3];
        const int steps[3] = {5, 6, 5};
        for (int c = 0; c < 3; ++c) {
            level[c] = std::clamp(static_cast<int>(std::lround(value[c] * steps[c])), 0, steps[c]);
            error[c] = value[c] - static_cast<double>(level[c]) / steps[c];
        }
        return static_cast<uint8_t>((level[0] * 7 + level[1]) * 6 + level[2]);
    });
    return picture;
}

Picture greyPhoto(int size, int levels) {
    Picture picture{size, {}, {}};
    for (int i = 0; i < levels; ++i) {
        auto v = static_cast<GifByteType>(i * 255 / (levels - 1));
        picture.map.push_back({v, v, v});
    }
    picture.pixels = diffuse(size, 1, sceneField(size, true), [levels](double* value, double* error) {
        const int level = std::clamp(static_cast<int>(std::lround(value[0] * (levels - 1))), 0, levels - 1);
        error[0] = value[0] - static_cast<double>(level) / (levels - 1);
        return static_cast<uint8_t>(level);
    });
    return picture;
}

// A weather chart: white paper, a grid of meridians and parallels, coast
// lines, isobars every few units of a smooth pressure field, two shaded
// fronts and the title block, in 16 greys.
Picture weatherChart(int size) {
    Picture picture = greyPhoto(16, 16);
    picture.size = size;
    picture.pixels.assign(static_cast<size_t>(size) * size, 15);
    auto pressure = [](double u, double v) {
        return 1000 + 25 * std::exp(-((u - 0.3) * (u - 0.3) + (v - 0.4) * (v - 0.4)) * 8) -
               30 * std::exp(-((u - 0.72) * (u - 0.72) + (v - 0.6) * (v - 0.6)) * 10) + 6 * std::sin(5 * u + 3 * v);
    };
    auto coast = [](double u, double v) { return v - 0.75 - 0.06 * std::sin(13 * u) - 0.03 * std::sin(41 * u + 1); };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = static_cast<double>(x) / size, v = static_cast<double>(y) / size, step = 1.0 / size;
            uint8_t& p = picture.pixels[static_cast<size_t>(y) * size + x];
            if (coast(u, v) > 0) p = 12;  // land
            const double here = pressure(u, v);
            const double gradient = std::hypot(pressure(u + step, v) - here, pressure(u, v + step) - here);
            if (std::fabs(std::remainder(here, 4.0)) < 1.2 * gradient) p = 0;  // isobar, about a pixel wide
            if (std::fabs(coast(u, v)) < 1.5 * step) p = 0;
            if (x % 200 == 0 || y % 200 == 0) p = 6;
            if (y < 120 && x > 1100 * size / 1600) p = ((x / 9 + y / 13) % 3 == 0) ? 0 : 15;  // title text
        }
    return picture;
}

Picture interlaced(Picture picture) {
    picture.interlaced = true;
    return picture;
}

}  // namespace

const std::vector<BenchGif>& benchGifs() {
    static const std::vector<BenchGif> gifs = {{"photo256", 1600}, {"photo256i", 1600}, {"photo16", 1600},
                                               {"photo64", 1600},  {"chart16", 1600},   {"small400", 400}};
    return gifs;
}

bool writeBenchGifs(const std::string& directory) {
    const Picture photo = colourPhoto(1600);
    return writeGif(directory + "/photo256.gif", photo) && writeGif(directory + "/photo256i.gif", interlaced(photo)) &&
           writeGif(directory + "/photo16.gif", greyPhoto(1600, 16)) &&
           writeGif(directory + "/photo64.gif", greyPhoto(1600, 64)) &&
           writeGif(directory + "/chart16.gif", weatherChart(1600)) &&
           writeGif(directory + "/small400.gif", colourPhoto(400));
}
