// Small helpers for the fax file tests: temporary files and byte builders.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The process id in the folder name keeps test programs that run at the same time from overwriting
// one another's files. The folder may exist already, and nothing here removes it.
inline std::string temporaryPath(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("olmar-faxfile-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// An existing file is replaced. The stream closes on return, so a test may open the path right
// after the call.
inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Magic, comment, 0x1A and a FaxHeader with the given flag bytes.
inline std::vector<uint8_t> faxHeaderBytes(uint16_t pixelsPerLine, uint8_t coding, uint8_t directions = 0,
                                           uint8_t orientation = 0, uint8_t blackWhite = 0,
                                           const std::string& comment = "") {
    std::string text = "PIXMORE-FAX" + comment + "\x1A";
    std::vector<uint8_t> bytes(text.begin(), text.end());
    // Low byte first: a width of 1600, 0x0640, becomes 0x40, 0x06.
    std::vector<uint8_t> header = {static_cast<uint8_t>(pixelsPerLine & 0xFF),
                                   static_cast<uint8_t>(pixelsPerLine >> 8), 7, 0, 120, 0, coding,
                                   directions, orientation, blackWhite};
    bytes.insert(bytes.end(), header.begin(), header.end());
    return bytes;
}

// The length goes in front as two bytes, low byte first, so codes may hold at most 65535 bytes;
// three codes are preceded by 3, 0.
inline void appendRecord(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& codes) {
    bytes.push_back(static_cast<uint8_t>(codes.size() & 0xFF));
    bytes.push_back(static_cast<uint8_t>(codes.size() >> 8));
    bytes.insert(bytes.end(), codes.begin(), codes.end());
}

inline void appendEndMarker(std::vector<uint8_t>& bytes) { bytes.insert(bytes.end(), 8, 0xFF); }
