// Whole files as bytes.
#include "file_bytes.h"

#include <fstream>
#include <iterator>

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream failed, so this one test covers opening and writing.
    return static_cast<bool>(out);
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // After a failed open the first iterator already equals the end.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
