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

// The first image of a GIF, whatever follows it, as DGifSlurp reads it:
// its pixels top to bottom (interlaced rows put in order), the colour map
// it uses (its own, or else the global one) and the transparent colour of
// its graphic control block (-1: none); nullopt (and giflib's reason in
// error) when giflib refuses the file.
struct GifImage {
    int width = 0;
    int height = 0;
    std::vector<std::array<uint8_t, 3>> colours;
    int transparentColour = -1;
    std::vector<uint8_t> pixels;
};
std::optional<GifImage> slurpFirstImage(const std::string& path, std::string* error = nullptr);

// The rows giflib decodes one by one until the stream ends: all of them for
// a whole picture, fewer for a conversion stopped early.
std::vector<std::vector<uint8_t>> readGifRows(const std::string& path, int* declaredHeight);

// The data sub-block lengths behind the image descriptor, up to the block
// terminator, from the file's bytes.
std::vector<size_t> subBlockLengths(const std::vector<uint8_t>& file);
