// The benchmark pictures: 1600 x 1600 pixel values, photo-like in 64 and in
// 16 greys, and a chart (white, black grid and curves) in 16 greys; and a
// photo and a chart of 400 x 400 in 16 greys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fax_header.h"

struct BenchPicture {
    std::string name;
    PixelMode mode;
    int width;
    int height;
    std::vector<uint8_t> pixels;  // row after row
};

std::vector<BenchPicture> benchPictures();

// Writes the picture as a version 3.3 fax picture file, as the GIF-to-fax
// converter would; false on any failure.
bool writeBenchFaxFile(const std::string& path, const BenchPicture& picture);
