// A true-colour photo of 1600 x 1600 pixels as a camera writes it, saved as
// PNG (libspng) and JPEG (TurboJPEG), and those libraries' own decoding of
// the files into memory, the reference for kavrel's conversion of them.
#pragma once

#include <cstddef>
#include <string>

// Writes DIR/camera.png and DIR/camera.jpg; false on any failure.
bool writeCameraPictures(const std::string& directory);

// The file read and decoded by its own library; the number of bytes
// decoded, 0 on failure.
size_t spngDecodeFile(const std::string& path);
size_t turboJpegDecodeFile(const std::string& path);
