#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace tavro::ImageScaler
