#pragma once

#include <cstdint>
#include <vector>

namespace tavro {

// A packed 8-bit RGBA picture, rows top to bottom, 4 x width bytes per row.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

}  // namespace tavro
