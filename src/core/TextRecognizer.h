#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>

#include "domain/PngCodec.h"
#include "domain/RgbaImage.h"

namespace tavro {

// Reads the text of one screenshot on this machine.
class TextRecognizer {
 public:
  virtual ~TextRecognizer() = default;

  // The recognised lines in reading order joined by line feeds; absent when nothing was
  // read or the bytes are not an image.
  virtual std::optional<std::string> recognize(std::span<const std::uint8_t> image) = 0;

  // The same for a picture already decoded. Ends early, absent, once `stop` is requested,
  // so a quit never waits for a whole page to be read.
  virtual std::optional<std::string> recognizeImage(const RgbaImage& image, std::stop_token stop) {
    if (stop.stop_requested()) return std::nullopt;
    auto png = PngCodec::encode(image);
    if (!png) return std::nullopt;
    return recognize(*png);
  }
};

}  // namespace tavro
