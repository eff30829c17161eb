/*
 * Writes and reads PNG files through the stb libraries, whose function bodies are compiled here
 * because of the IMPLEMENTATION defines; a second source file with those defines would clash at
 * link time. WritePng works on a copy, so the caller's pixels stay as they were.
 */
#include "engine/platform/PngWriter.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstring>

namespace Engine {

bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba, bool flipRows,
              std::string* error) {
  // A 2 x 2 image needs 16 bytes; a longer buffer is accepted and its tail ignored.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
    if (error) *error = "no pixels to write";
    return false;
  }
  std::vector<unsigned char> rows(rgba.begin(), rgba.begin() + static_cast<long>(width) * height * 4);
  const size_t stride = static_cast<size_t>(width) * 4;
  // Swaps each row of the upper half with its mirror. Of five rows, 0 and 4 then 1 and 3 change
  // places and row 2 stays.
  if (flipRows)
    for (int y = 0; y < height / 2; ++y)
      std::swap_ranges(rows.begin() + static_cast<long>(y * stride), rows.begin() + static_cast<long>((y + 1) * stride),
                       rows.begin() + static_cast<long>((height - 1 - y) * stride));
  // Screenshots are opaque whatever the alpha of the back buffer.
  for (size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
  if (!stbi_write_png(path.c_str(), width, height, 4, rows.data(), static_cast<int>(stride))) {
    if (error) *error = "could not write " + path;
    return false;
  }
  return true;
}

bool ReadPng(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgba) {
  int n = 0;
  // The last argument asks for four channels whatever the file holds. On failure rgba is left
  // untouched.
  unsigned char* data = stbi_load(path.c_str(), &width, &height, &n, 4);
  if (!data) return false;
  rgba.assign(data, data + static_cast<size_t>(width) * height * 4);
  stbi_image_free(data);
  return true;
}

}  // namespace Engine
