#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "domain/RgbaImage.h"

namespace tavro::ImageScaler {

// Layout of a 32-bit source pixel: RGBA (red first) or the X server's BGRX.
enum class SourceOrder { rgba, bgrx };

// Area-averaging (box) downscale of a 32-bit source to dstW x dstH RGBA with alpha 255.
// Every destination pixel is the exact coverage-weighted mean of the source pixels under it,
// which keeps thin text legible and is what OCR and the difference hash want. Upscaling in
// either direction falls back to the same weights (nearest coverage). Returns an empty
// image when a size is not positive or the source is too short.
RgbaImage downscale(const std::uint8_t* src, int srcW, int srcH, std::size_t srcStride,
                    SourceOrder order, int dstW, int dstH);

// The same scaling for a source that arrives in bands of rows, top to bottom, so that the
// whole source is never held at once (a screen is read band by band): the result is exactly
// what `downscale` gives for the whole.
class Downscaler {
 public:
  Downscaler(int srcW, int srcH, SourceOrder order, int dstW, int dstH);
  ~Downscaler();
  Downscaler(Downscaler&&) noexcept;
  Downscaler& operator=(Downscaler&&) noexcept;
  Downscaler(const Downscaler&) = delete;
  Downscaler& operator=(const Downscaler&) = delete;

  // False for sizes that are not positive and for a source of a pixel or two, narrower
  // than the filter: `downscale` handles those whole.
  [[nodiscard]] bool ready() const;
  // The next `count` source rows, `stride` bytes apart; rows past the source's height are
  // ignored.
  void addRows(const std::uint8_t* rows, int count, std::size_t stride);
  // The scaled image once every source row was added; empty before, and after a first call.
  RgbaImage finish();

 private:
  struct State;
  friend RgbaImage downscale(const std::uint8_t*, int, int, std::size_t, SourceOrder, int, int);
  std::unique_ptr<State> state_;
};

}  // namespace tavro::ImageScaler
