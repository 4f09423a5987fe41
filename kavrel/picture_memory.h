// Pictures in memory: the limit on their size, the levels of a whole fax
// picture, what a decoder says about a file it cannot deliver, and alpha
// put onto white paper.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

// Makes a vector's new elements without setting them: the pixels of a
// picture that its decoder writes in full are not first filled (megabytes of
// memory touched twice).
template <typename T>
struct UnsetAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    template <typename U>
    void construct(U* place) {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Arguments>
    void construct(U* place, Arguments&&... arguments) {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
};

// A whole fax picture as the levels its rows are encoded from, rows top to
// bottom of rowBytes bytes each.
struct LevelPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    size_t rowBytes = 0;
    std::vector<uint8_t, UnsetAllocator<uint8_t>> bytes;

    std::span<const uint8_t> row(uint32_t y) const { return std::span(bytes).subspan(rowBytes * y, rowBytes); }
    std::span<uint8_t> row(uint32_t y) { return std::span(bytes).subspan(rowBytes * y, rowBytes); }
};

// The most pixels a picture may have to be read (a GIF that is scaled is
// held as one colour index per pixel, 64 MB); larger pictures are refused
// before anything is reserved for them.
constexpr uint64_t kMostPicturePixels = uint64_t{64} << 20;

// What a decoder says about a file it cannot deliver: the line kavrel prints
// under "no or no valid input-file".
struct PictureProblem {
    std::string text;
};

// False (with the reason) for a picture larger than kMostPicturePixels.
bool withinPixelLimit(uint32_t width, uint32_t height, PictureProblem& problem);

// Reserves width x height pixels of bytesPerPixel bytes, not set: the caller
// writes every one. False (with the reason) when the picture is larger than
// kMostPicturePixels or memory is short.
bool reservePicture(LevelPicture& picture, uint32_t width, uint32_t height, size_t bytesPerPixel,
                    PictureProblem& problem);

// Puts pixels of red, green, blue and alpha onto white paper: each component
// becomes c x a + 255 x (255 - a), divided by 255 and rounded.
void compositeOnWhite(std::span<const uint8_t> rgba, std::span<uint8_t> rgb);
