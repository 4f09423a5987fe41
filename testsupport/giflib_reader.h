// Reading the converter's GIFs back with giflib, the reference reader.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct GifPicture {
    int width = 0;
    int height = 0;
    std::vector<std::array<uint8_t, 3>> colours;  // the global colour table
    std::vector<std::vector<uint8_t>> rows;
};

// The whole picture as DGifSlurp reads it; nullopt (and giflib's reason in
// error) when giflib refuses the file.
std::optional<GifPicture> slurpGif(const std::string& path, std::string* error = nullptr);

// The rows giflib decodes one by one until the stream ends: all of them for
// a whole picture, fewer for a conversion stopped early.
std::vector<std::vector<uint8_t>> readGifRows(const std::string& path, int* declaredHeight);

// The data sub-block lengths behind the image descriptor, up to the block
// terminator, from the file's bytes.
std::vector<size_t> subBlockLengths(const std::vector<uint8_t>& file);
