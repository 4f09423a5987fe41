// The benchmark pictures, written as GIF87a files by giflib: 1600 x 1600 a
// dithered 256-colour photo (also interlaced), the same photo in 16 and in
// 64 greys, a weather-like chart in 16 greys, and a 400 x 400 photo for
// the start-up cost.
#pragma once

#include <string>
#include <vector>

struct BenchGif {
    std::string name;  // file name without ".gif"
    int size;          // width and height
};

const std::vector<BenchGif>& benchGifs();

// Writes every picture as DIR/<name>.gif; false on any failure.
bool writeBenchGifs(const std::string& directory);
