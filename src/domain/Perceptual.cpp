#include "domain/Perceptual.h"

#include <bit>

#include "domain/ImageScaler.h"
#include "domain/PngCodec.h"

namespace tavro::Perceptual {

std::optional<std::uint64_t> dHash(std::span<const std::uint8_t> png) {
  auto image = PngCodec::decode(png);
  if (!image) return std::nullopt;
  return dHash(*image);
}

std::optional<std::uint64_t> dHash(const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return std::nullopt;
  }
  // Shrinking the colour image first and taking grey of the 72 samples costs a fraction of
  // turning the whole frame grey.
  RgbaImage thumb = ImageScaler::downscale(image.pixels.data(), image.width, image.height,
                                           static_cast<std::size_t>(image.width) * 4,
                                           ImageScaler::SourceOrder::rgba, 9, 8);
  if (thumb.pixels.empty()) return std::nullopt;
  std::uint8_t grey[8][9];
  for (int y = 0; y < 8; ++y) {
    // Row 0 of the hash is the bottom band of the picture.
    const std::uint8_t* row = thumb.pixels.data() + static_cast<std::size_t>(7 - y) * 9 * 4;
    for (int x = 0; x < 9; ++x) {
      const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
      grey[y][x] = static_cast<std::uint8_t>((299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000);
    }
  }
  std::uint64_t hash = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (grey[y][x + 1] > grey[y][x]) hash |= std::uint64_t{1} << (y * 8 + x);
    }
  }
  return hash;
}

int hamming(std::uint64_t a, std::uint64_t b) { return std::popcount(a ^ b); }

}  // namespace tavro::Perceptual
