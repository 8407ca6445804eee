#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "domain/RgbaImage.h"

// Difference hash of a picture, so the capture loop can skip near-identical frames.
namespace tavro::Perceptual {

// 64-bit difference hash of a PNG file; absent when the bytes are not a PNG image.
std::optional<std::uint64_t> dHash(std::span<const std::uint8_t> png);

// The same hash of an image already in memory, so a frame can be judged before it is encoded.
std::optional<std::uint64_t> dHash(const RgbaImage& image);

// Number of differing bits, 0 to 64.
int hamming(std::uint64_t a, std::uint64_t b);

}  // namespace tavro::Perceptual
