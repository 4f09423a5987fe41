// Decoding and plane encoding speed of the fax picture file library, in
// MPixel/s (items processed = pixels of whole lines), on 1600-pixel lines
// of photo-like content (smooth gradients with noise: mostly literal codes)
// chart-like content (white with black lines: mostly runs) and dithered
// photos (smooth shading diffused to the levels: low planes literals, the
// middle planes runs and literals mixed, as in converted GIF photos).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <span>
#include <vector>

#include "line_codec.h"
#include "plane_encoder.h"

namespace {

constexpr size_t kWidth = 1600;
constexpr int kLines = 64;

enum Content { photo, chart, dithered };

// Floyd-Steinberg error diffusion of soft shading with fine texture.
std::vector<std::vector<uint8_t>> ditheredRows(int top) {
    std::vector<std::vector<double>> field(kLines + 1, std::vector<double>(kWidth + 2));
    for (int y = 0; y < kLines; ++y)
        for (size_t x = 0; x < kWidth; ++x) {
            const double u = static_cast<double>(x) / kWidth, v = 0.3 + static_cast<double>(y) / kWidth;
            field[y][x + 1] = top * std::clamp(0.5 + 0.35 * std::cos(3.1 * v) * std::sin(2.3 * u + 0.7) +
                                                   0.06 * std::sin(90 * u + 40 * std::sin(9 * v)) * std::sin(70 * v),
                                               0.0, 1.0);
        }
    std::vector<std::vector<uint8_t>> rows(kLines, std::vector<uint8_t>(kWidth));
    for (int y = 0; y < kLines; ++y)
        for (size_t x = 0; x < kWidth; ++x) {
            const double value = field[y][x + 1];
            const int level = std::clamp(static_cast<int>(std::lround(value)), 0, top);
            const double error = value - level;
            rows[y][x] = static_cast<uint8_t>(level);
            field[y][x + 2] += error * 7 / 16;
            field[y + 1][x] += error * 3 / 16;
            field[y + 1][x + 1] += error * 5 / 16;
            field[y + 1][x + 2] += error / 16;
        }
    return rows;
}

std::vector<std::vector<uint8_t>> makeRows(Content content, int bits) {
    std::mt19937 random(1);
    const int top = (1 << bits) - 1;
    if (content == dithered) return ditheredRows(top);
    std::vector<std::vector<uint8_t>> rows(kLines, std::vector<uint8_t>(kWidth));
    for (int y = 0; y < kLines; ++y)
        for (size_t x = 0; x < kWidth; ++x) {
            int value;
            if (content == photo)
                value = static_cast<int>((x + 7 * y) * top / (kWidth + 7 * kLines)) + static_cast<int>(random() % 5) - 2;
            else
                value = (x % 200 < 3 || y % 20 == 0) ? 0 : top;
            rows[y][x] = static_cast<uint8_t>(std::clamp(value, 0, top));
        }
    return rows;
}

// Version 2.5 records: runs of equal value bytes, literals elsewhere.
std::vector<uint8_t> encodeVersion25(const std::vector<uint8_t>& row) {
    std::vector<uint8_t> bytes;
    for (size_t x = 0; x < row.size(); x += 2) bytes.push_back(static_cast<uint8_t>(row[x] | row[x + 1] << 4));
    std::vector<uint8_t> codes;
    size_t i = 0;
    while (i < bytes.size()) {
        size_t run = 1;
        while (i + run < bytes.size() && bytes[i + run] == bytes[i] && run < 63) ++run;
        if (run >= 3) {
            codes.push_back(static_cast<uint8_t>(0x80 | run));
            codes.push_back(bytes[i]);
            i += run;
            continue;
        }
        size_t literal = std::min<size_t>(127, bytes.size() - i);
        for (size_t k = 1; k < literal; ++k)
            if (k + 2 < bytes.size() - i && bytes[i + k] == bytes[i + k + 1] && bytes[i + k] == bytes[i + k + 2]) {
                literal = k;
                break;
            }
        codes.push_back(static_cast<uint8_t>(literal));
        codes.insert(codes.end(), bytes.begin() + i, bytes.begin() + i + literal);
        i += literal;
    }
    return codes;
}

void decodeVersion33(benchmark::State& state, Content content, PixelMode mode) {
    auto rows = makeRows(content, mode + 1);
    std::vector<std::vector<uint8_t>> records;
    for (const auto& row : rows)
        for (int plane = mode; plane >= 0; --plane) {
            std::vector<uint8_t> codes(maxEncodedPlaneSize(kWidth));
            codes.resize(encodePlane(row, plane, codes));
            records.push_back(std::move(codes));
        }
    FaxFileInfo info;
    info.version33 = true;
    info.pixelMode = mode;
    info.pixelsPerLine = kWidth;
    std::vector<uint8_t> line(kWidth);
    for (auto _ : state) {
        size_t r = 0;
        for (int y = 0; y < kLines; ++y)
            for (int plane = mode; plane >= 0; --plane)
                decodeRecord(records[r++], info, LineOutput::samples, plane, line);
        benchmark::DoNotOptimize(line.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines * kWidth);
}

void decodeVersion25(benchmark::State& state, Content content, PixelMode mode) {
    auto rows = makeRows(content, 4);
    std::vector<std::vector<uint8_t>> records;
    for (const auto& row : rows) records.push_back(encodeVersion25(row));
    FaxFileInfo info;
    info.pixelMode = mode;
    info.pixelsPerLine = kWidth;
    std::vector<uint8_t> line(kWidth);
    for (auto _ : state) {
        for (const auto& record : records) decodeRecord(record, info, LineOutput::samples, 0, line);
        benchmark::DoNotOptimize(line.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines * kWidth);
}

// All planes of every line in one pass, as the GIF-to-fax converter encodes them.
void encodeAllPlanes(benchmark::State& state, Content content, PixelMode mode) {
    auto rows = makeRows(content, mode + 1);
    const int planeCount = mode + 1;
    std::vector<std::vector<uint8_t>> buffers(planeCount, std::vector<uint8_t>(maxEncodedPlaneSize(kWidth)));
    std::vector<std::span<uint8_t>> codes(buffers.begin(), buffers.end());
    std::vector<size_t> lengths(planeCount);
    for (auto _ : state) {
        for (const auto& row : rows) benchmark::DoNotOptimize(encodePlanes(row, planeCount, codes, lengths));
    }
    state.SetItemsProcessed(state.iterations() * kLines * kWidth);
}

// One plane of every line, brought down to plane 0 so that only its own
// bits are gathered.
void encodeOnePlane(benchmark::State& state, Content content, PixelMode mode, int plane) {
    auto rows = makeRows(content, mode + 1);
    for (auto& row : rows)
        for (uint8_t& level : row) level = static_cast<uint8_t>(level >> plane & 1);
    std::vector<uint8_t> codes(maxEncodedPlaneSize(kWidth));
    for (auto _ : state) {
        for (const auto& row : rows) benchmark::DoNotOptimize(encodePlane(row, 0, codes));
    }
    state.SetItemsProcessed(state.iterations() * kLines * kWidth);
}

BENCHMARK_CAPTURE(decodeVersion33, photo_64greys, photo, pixelMode64Greys);
BENCHMARK_CAPTURE(decodeVersion33, chart_64greys, chart, pixelMode64Greys);
BENCHMARK_CAPTURE(decodeVersion33, photo_16greys, photo, pixelMode16Greys);
BENCHMARK_CAPTURE(decodeVersion33, chart_16greys, chart, pixelMode16Greys);
BENCHMARK_CAPTURE(decodeVersion25, photo_16greys, photo, pixelMode16Greys);
BENCHMARK_CAPTURE(decodeVersion25, chart_16greys, chart, pixelMode16Greys);
BENCHMARK_CAPTURE(decodeVersion25, photo_64greys_flag, photo, pixelMode64Greys);
BENCHMARK_CAPTURE(encodeAllPlanes, photo_64greys, photo, pixelMode64Greys);
BENCHMARK_CAPTURE(encodeAllPlanes, chart_64greys, chart, pixelMode64Greys);
BENCHMARK_CAPTURE(encodeAllPlanes, photo_16greys, photo, pixelMode16Greys);
BENCHMARK_CAPTURE(encodeAllPlanes, dithered_16greys, dithered, pixelMode16Greys);
BENCHMARK_CAPTURE(encodeAllPlanes, dithered_64greys, dithered, pixelMode64Greys);
BENCHMARK_CAPTURE(encodeOnePlane, dithered_16greys_plane0, dithered, pixelMode16Greys, 0);
BENCHMARK_CAPTURE(encodeOnePlane, dithered_16greys_plane1, dithered, pixelMode16Greys, 1);
BENCHMARK_CAPTURE(encodeOnePlane, dithered_16greys_plane2, dithered, pixelMode16Greys, 2);
BENCHMARK_CAPTURE(encodeOnePlane, dithered_16greys_plane3, dithered, pixelMode16Greys, 3);
BENCHMARK_CAPTURE(encodeOnePlane, chart_16greys_plane3, chart, pixelMode16Greys, 3);

// All planes from colour indices through a table of levels, as a GIF row is
// encoded.
void encodeIndexedRows(benchmark::State& state) {
    auto rows = makeRows(dithered, 4);
    std::array<uint8_t, 256> table;
    for (size_t index = 0; index < table.size(); ++index) table[index] = static_cast<uint8_t>(index * 37 % 64);
    std::vector<std::vector<uint8_t>> buffers(6, std::vector<uint8_t>(maxEncodedPlaneSize(kWidth)));
    std::vector<std::span<uint8_t>> codes(buffers.begin(), buffers.end());
    std::vector<size_t> lengths(6);
    for (auto _ : state) {
        for (const auto& row : rows) benchmark::DoNotOptimize(encodeIndexedPlanes(row, table, 6, codes, lengths));
    }
    state.SetItemsProcessed(state.iterations() * kLines * kWidth);
}
BENCHMARK(encodeIndexedRows);

}  // namespace
