// Whole files as bytes, for the tests' fixtures and their checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes the bytes as the whole file (created or shortened); false when it fails.
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// The whole file; empty when it cannot be read.
std::vector<uint8_t> readBytes(const std::string& path);
