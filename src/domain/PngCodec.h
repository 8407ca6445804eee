#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "domain/RgbaImage.h"

namespace tavro::PngCodec {

// Encodes an RGBA image as an 8-bit RGBA PNG with fast settings (screenshots are written
// every few seconds; size matters less than CPU). Absent when the image is malformed.
std::optional<std::vector<std::uint8_t>> encode(const RgbaImage& image);

// Decodes any PNG (palette, grey, 16-bit, with or without alpha) to 8-bit RGBA.
// Absent for bytes that are not a complete PNG.
std::optional<RgbaImage> decode(std::span<const std::uint8_t> png);

}  // namespace tavro::PngCodec
