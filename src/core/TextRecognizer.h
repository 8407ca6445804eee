#pragma once

#include <cstddef>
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
  // so a quit never waits for a whole page to be read. With `leading`, the reading may end
  // after the first lines in reading order that hold more than that many Unicode scalars
  // other than white space: the same lines a whole reading begins with, at a fraction of
  // its cost where only the start of the text is kept.
  virtual std::optional<std::string> recognizeImage(const RgbaImage& image, std::stop_token stop,
                                                    std::optional<std::size_t> /*leading*/) {
    if (stop.stop_requested()) return std::nullopt;
    auto png = PngCodec::encode(image);
    if (!png) return std::nullopt;
    return recognize(*png);
  }
};

}  // namespace tavro
