/*
 * Checks the difference hash of pictures, given either as PNG bytes or as in-memory RGBA, and the
 * bit distance between two hashes. It also checks PNG encode and decode, and ImageScaler's
 * area-average downscaling, comparing it with an exact box-filter mean and checking that the
 * row-banded Downscaler gives the same bytes as a one-shot downscale. Helpers build RGBA buffers
 * of w*h*4 bytes, row-major with opaque alpha.
 */
#include "domain/Perceptual.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "domain/ImageScaler.h"
#include "domain/PngCodec.h"

using namespace tavro;

namespace {

RgbaImage solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  RgbaImage img{w, h, {}};
  img.pixels.reserve(static_cast<std::size_t>(w) * h * 4);
  for (int i = 0; i < w * h; ++i) img.pixels.insert(img.pixels.end(), {r, g, b, 255});
  return img;
}

RgbaImage horizontalRamp(int w, int h) {
  RgbaImage img{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Grey rises from 0 at the left edge to 255 at the right; w must be at least 2 to avoid
      // dividing by zero.
      auto v = static_cast<std::uint8_t>(x * 255 / (w - 1));
      std::uint8_t* p = &img.pixels[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  }
  return img;
}

// value() throws if encoding fails, which turns a codec failure into a test error.
std::vector<std::uint8_t> png(const RgbaImage& img) { return PngCodec::encode(img).value(); }

}  // namespace

TEST(Perceptual, HashesOfKnownPictures) {
  // A flat picture has no brighter neighbours, so every bit is 0. A ramp that rises to the right
  // sets all 64 bits.
  EXPECT_EQ(Perceptual::dHash(png(solid(640, 400, 30, 144, 255))), 0u);
  EXPECT_EQ(Perceptual::dHash(png(horizontalRamp(300, 80))), ~std::uint64_t{0});

  // The top band is bright and the rest dark: only the hash's last row (the picture's top
  // band) may differ from the bottom rows, which mirror the picture vertically.
  RgbaImage stripes = horizontalRamp(90, 80);
  for (int y = 10; y < 80; ++y) {
    for (int x = 0; x < 90; ++x) {
      std::uint8_t* p = &stripes.pixels[(static_cast<std::size_t>(y) * 90 + x) * 4];
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(255 - x * 255 / 89);
    }
  }
  // The 80 rows fall into eight thumbnail rows of 10 each. Only rows 0 to 9 rise to the right, and
  // they fill exactly one thumbnail row, which lands in the top byte.
  EXPECT_EQ(Perceptual::dHash(stripes), std::uint64_t{0xff} << 56);

  // The in-memory hash equals the hash of the encoded file.
  RgbaImage noisy = solid(200, 120, 0, 0, 0);
  std::mt19937 rng(7);
  for (auto& b : noisy.pixels) b = static_cast<std::uint8_t>(rng());
  for (std::size_t i = 3; i < noisy.pixels.size(); i += 4) noisy.pixels[i] = 255;
  // The RGBA entry point and the PNG entry point must agree bit for bit.
  EXPECT_EQ(Perceptual::dHash(noisy), Perceptual::dHash(png(noisy)));
}

TEST(Perceptual, BadInputIsAbsent) {
  const std::vector<std::uint8_t> notImage = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_EQ(Perceptual::dHash(notImage), std::nullopt);
  std::vector<std::uint8_t> truncated = png(solid(50, 50, 1, 2, 3));
  truncated.resize(truncated.size() / 2);
  EXPECT_EQ(Perceptual::dHash(truncated), std::nullopt);
  // A 4x4 image needs 64 bytes; a buffer one byte short yields no hash.
  EXPECT_EQ(Perceptual::dHash(RgbaImage{4, 4, std::vector<std::uint8_t>(63)}), std::nullopt);
}

TEST(Perceptual, Hamming) {
  EXPECT_EQ(Perceptual::hamming(0, ~std::uint64_t{0}), 64);
  EXPECT_EQ(Perceptual::hamming(0x0f0f, 0x0f0f), 0);
  // 0b1011 XOR 0b0110 is 0b1101, which has three set bits.
  EXPECT_EQ(Perceptual::hamming(0b1011, 0b0110), 3);
}

TEST(PngCodec, RoundTripKeepsEveryPixel) {
  RgbaImage img = solid(33, 17, 0, 0, 0);
  std::mt19937 rng(1);
  // Random alpha bytes are included, so the round trip must keep alpha as well as colour.
  for (auto& b : img.pixels) b = static_cast<std::uint8_t>(rng());
  auto back = PngCodec::decode(png(img));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 33);
  EXPECT_EQ(back->height, 17);
  EXPECT_EQ(back->pixels, img.pixels);
}

// The reference gives each source pixel a weight equal to the overlap of its unit square with the
// output pixel's footprint, from x*sx to (x+1)*sx. For 10 to 3, sx is about 3.33; output column 1
// spans 3.33 to 6.67 and weighs source columns 3 to 6 at 0.67, 1, 1 and 0.67.
TEST(ImageScaler, AreaAverageMatchesExactMeanAtFractionalRatios) {
  // 2560 -> 1789 is the screenshot ratio; 1789 -> 9 the hash thumbnail of a stored frame,
  // where each output pixel averages some 28,000 source pixels.
  struct Case {
    int srcW, srcH, dstW, dstH;
  };
  for (const Case c : {Case{256, 160, 179, 111}, Case{179, 112, 9, 8}, Case{10, 10, 3, 7},
                       Case{1789, 1118, 9, 8}}) {
    SCOPED_TRACE(testing::Message()
                 << c.srcW << "x" << c.srcH << " -> " << c.dstW << "x" << c.dstH);
    std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(c.srcW) * c.srcH * 4);
    std::mt19937 rng(c.srcW);
    for (auto& b : bgrx) b = static_cast<std::uint8_t>(rng());
    RgbaImage out =
        ImageScaler::downscale(bgrx.data(), c.srcW, c.srcH, static_cast<std::size_t>(c.srcW) * 4,
                               ImageScaler::SourceOrder::bgrx, c.dstW, c.dstH);
    ASSERT_EQ(out.pixels.size(), static_cast<std::size_t>(c.dstW) * c.dstH * 4);
    const double sx = static_cast<double>(c.srcW) / c.dstW;
    const double sy = static_cast<double>(c.srcH) / c.dstH;
    double worst = 0;
    for (int y = 0; y < c.dstH; ++y) {
      for (int x = 0; x < c.dstW; ++x) {
        double sum[3] = {0, 0, 0}, area = 0;
        for (int v = 0; v < c.srcH; ++v) {
          // cy is the vertical overlap; zero or less means this source row lies outside the output
          // pixel.
          double cy = std::min(v + 1.0, (y + 1) * sy) - std::max<double>(v, y * sy);
          if (cy <= 0) continue;
          for (int u = 0; u < c.srcW; ++u) {
            double cx = std::min(u + 1.0, (x + 1) * sx) - std::max<double>(u, x * sx);
            if (cx <= 0) continue;
            const std::uint8_t* p = &bgrx[(static_cast<std::size_t>(v) * c.srcW + u) * 4];
            sum[0] += cx * cy * p[2];  // red comes third in BGRX
            sum[1] += cx * cy * p[1];
            sum[2] += cx * cy * p[0];
            area += cx * cy;
          }
        }
        const std::uint8_t* o = &out.pixels[(static_cast<std::size_t>(y) * c.dstW + x) * 4];
        // The worst channel error over every output pixel must stay within 1.5 grey levels.
        for (int ch = 0; ch < 3; ++ch) worst = std::max(worst, std::abs(o[ch] - sum[ch] / area));
        EXPECT_EQ(o[3], 255);
      }
    }
    EXPECT_LE(worst, 1.5);
  }
}

// Rows are fed to Downscaler in bands of 1, 7, 160 or the whole height. The result must match
// downscale byte for byte, not merely within a tolerance.
TEST(ImageScaler, BandsOfRowsGiveWhatTheWholeSourceGives) {
  // A screen read band by band, in bands that do not line up with the filter's rows.
  struct Case {
    int srcW, srcH, dstW, dstH;
  };
  for (const Case c : {Case{2560, 1600, 1789, 1118}, Case{256, 160, 179, 111},
                       Case{300, 200, 300, 200}, Case{40, 30, 9, 8}}) {
    std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(c.srcW) * c.srcH * 4);
    std::mt19937 rng(c.srcH);
    for (auto& b : bgrx) b = static_cast<std::uint8_t>(rng());
    const std::size_t stride = static_cast<std::size_t>(c.srcW) * 4;
    const RgbaImage whole = ImageScaler::downscale(bgrx.data(), c.srcW, c.srcH, stride,
                                                   ImageScaler::SourceOrder::bgrx, c.dstW, c.dstH);
    for (const int band : {1, 7, 160, c.srcH}) {
      SCOPED_TRACE(testing::Message() << c.srcW << "x" << c.srcH << " in bands of " << band);
      ImageScaler::Downscaler bands(c.srcW, c.srcH, ImageScaler::SourceOrder::bgrx, c.dstW, c.dstH);
      ASSERT_TRUE(bands.ready());
      for (int y = 0; y < c.srcH; y += band) {
        // finish() is called before each band and must return nothing until all srcH rows have
        // arrived. Calling it early must not disturb the rows already taken.
        EXPECT_TRUE(bands.finish().pixels.empty()) << "before the last row";
        bands.addRows(bgrx.data() + stride * static_cast<std::size_t>(y),
                      std::min(band, c.srcH - y), stride);
      }
      const RgbaImage out = bands.finish();
      EXPECT_EQ(out.width, whole.width);
      EXPECT_EQ(out.height, whole.height);
      EXPECT_TRUE(out.pixels == whole.pixels);
    }
  }
}

// For each of the 9 columns, the expected value is the stripe's overlap with the column's span
// divided by the span, times 255. When w is 1789 the scale is about 198.8, so a stripe starting at
// 0 should give column 0 about 30 / 198.8 * 255, roughly 38.5. A step of 13 slides the stripe
// across column boundaries.
TEST(ImageScaler, NarrowBrightStripeKeepsItsShareInTheHashThumbnail) {
  // Each thumbnail column averages about 200 source columns; a stripe of 30 bright ones must
  // come out at its coverage, wherever it lies, not several grey levels off.
  for (const int w : {1789, 2560}) {
    const double scale = w / 9.0;
    double worst = 0;
    for (int start = 0; start + 30 <= w; start += 13) {
      std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * 8 * 4, 0);
      for (int y = 0; y < 8; ++y) {
        for (int x = start; x < start + 30; ++x) {
          std::fill_n(&px[(static_cast<std::size_t>(y) * w + x) * 4], 3, 255);
        }
      }
      RgbaImage out = ImageScaler::downscale(px.data(), w, 8, static_cast<std::size_t>(w) * 4,
                                             ImageScaler::SourceOrder::rgba, 9, 8);
      ASSERT_EQ(out.pixels.size(), 9u * 8 * 4);
      for (int d = 0; d < 9; ++d) {
        const double lo = std::max<double>(start, d * scale);
        const double hi = std::min<double>(start + 30, (d + 1) * scale);
        const double expected = std::max(0.0, hi - lo) / scale * 255;
        // Only the first channel of the top thumbnail row is compared.
        worst = std::max(worst, std::abs(out.pixels[static_cast<std::size_t>(d) * 4] - expected));
      }
    }
    EXPECT_LE(worst, 2.0) << w << " wide";
  }
}
