#pragma once
#include <string>
#include <vector>

namespace Engine {
// Writes 8-bit RGBA pixels as a PNG; flipRows for bottom-up (GL) data.
bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba, bool flipRows,
              std::string* error);
// Reads a PNG as 8-bit RGBA, top row first (tests probe screenshots with it).
bool ReadPng(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgba);
}  // namespace Engine
