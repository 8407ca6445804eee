/*
 * Derives the PNG form from captureImage, so subclasses only supply the raw picture.
 */
#include "core/ScreenCapturer.h"

#include "domain/PngCodec.h"

namespace tavro {

std::optional<std::vector<std::uint8_t>> ScreenCapturer::capturePNG() {
  auto image = captureImage();
  if (!image) return std::nullopt;
  return PngCodec::encode(*image);
}

}  // namespace tavro
