#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tavro {

// Reads the text of one screenshot on this machine.
class TextRecognizer {
 public:
  virtual ~TextRecognizer() = default;

  // The recognised lines in reading order joined by line feeds; absent when nothing was
  // read or the bytes are not an image.
  virtual std::optional<std::string> recognize(std::span<const std::uint8_t> image) = 0;
};

}  // namespace tavro
