#include "bench_camera.h"

#include <spng.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kSize = 1600;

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

bool writeFile(const std::string& path, const void* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

bool writePng(const std::string& path, const std::vector<uint8_t>& rgb) {
    spng_ctx* png = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(png, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr header{};
    header.width = kSize;
    header.height = kSize;
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    spng_set_ihdr(png, &header);
    bool ok = spng_encode_image(png, rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0;
    size_t size = 0;
    int error = 0;
    void* bytes = ok ? spng_get_png_buffer(png, &size, &error) : nullptr;
    ok = bytes && writeFile(path, bytes, size);
    std::free(bytes);
    spng_ctx_free(png);
    return ok;
}

bool writeJpeg(const std::string& path, const std::vector<uint8_t>& rgb) {
    tjhandle handle = tjInitCompress();
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    bool ok = tjCompress2(handle, rgb.data(), kSize, 0, kSize, TJPF_RGB, &bytes, &size, TJSAMP_420, 90, 0) == 0 &&
              writeFile(path, bytes, size);
    tjFree(bytes);
    tjDestroy(handle);
    return ok;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}

}  // namespace

bool writeCameraPictures(const std::string& directory) {
    const std::vector<uint8_t> rgb = truePhoto();
    return writePng(directory + "/camera.png", rgb) && writeJpeg(directory + "/camera.jpg", rgb);
}

size_t spngDecodeFile(const std::string& path) {
    const std::vector<uint8_t> file = readFile(path);
    spng_ctx* png = spng_ctx_new(0);
    spng_set_png_buffer(png, file.data(), file.size());
    size_t size = 0;
    spng_decoded_image_size(png, SPNG_FMT_RGBA8, &size);
    std::vector<uint8_t> rgba(size);
    const bool ok = size > 0 && spng_decode_image(png, rgba.data(), size, SPNG_FMT_RGBA8, 0) == 0;
    spng_ctx_free(png);
    return ok ? size : 0;
}

size_t turboJpegDecodeFile(const std::string& path) {
    std::vector<uint8_t> file = readFile(path);
    tjhandle handle = tjInitDecompress();
    std::vector<uint8_t> rgb(static_cast<size_t>(kSize) * kSize * 3);
    const bool ok =
        tjDecompress2(handle, file.data(), file.size(), rgb.data(), kSize, 0, kSize, TJPF_RGB, 0) == 0;
    tjDestroy(handle);
    return ok ? rgb.size() : 0;
}
