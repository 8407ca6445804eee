#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "domain/RgbaImage.h"

namespace tavro {

// One picture of the main display for the capture loop.
class ScreenCapturer {
 public:
  virtual ~ScreenCapturer() = default;

  // The main display, scaled to the pixel budget, before PNG encoding: a frame that is not
  // kept is judged by its hash and never pays for the encoder.
  virtual std::optional<RgbaImage> captureImage() = 0;

  // The same picture as a complete PNG file, or absent.
  virtual std::optional<std::vector<std::uint8_t>> capturePNG();
};

}  // namespace tavro
