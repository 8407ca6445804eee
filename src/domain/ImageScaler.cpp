#include "domain/ImageScaler.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavro::ImageScaler {

namespace {

// Weights of one destination sample: source indices [first, first + count) with fixed-point
// weights that sum to exactly kOne.
constexpr int kShift = 12;
constexpr std::int32_t kOne = 1 << kShift;

struct Taps {
  std::vector<int> first;
  std::vector<int> count;
  std::vector<std::int32_t> weights;  // count[i] entries per destination sample, packed
  std::vector<int> offset;
};

Taps boxTaps(int srcLen, int dstLen) {
  Taps t;
  t.first.resize(dstLen);
  t.count.resize(dstLen);
  t.offset.resize(dstLen);
  const double scale = static_cast<double>(srcLen) / dstLen;
  for (int d = 0; d < dstLen; ++d) {
    double lo = d * scale;
    double hi = lo + scale;
    if (scale < 1.0) {  // enlarging: take the one source sample under the centre
      lo = std::floor((d + 0.5) * scale);
      hi = lo + 1.0;
    }
    int first = std::clamp(static_cast<int>(std::floor(lo)), 0, srcLen - 1);
    int last = std::clamp(static_cast<int>(std::ceil(hi)) - 1, first, srcLen - 1);
    t.first[d] = first;
    t.offset[d] = static_cast<int>(t.weights.size());
    std::vector<double> cover;
    double total = 0;
    for (int s = first; s <= last; ++s) {
      double c = std::min<double>(hi, s + 1) - std::max<double>(lo, s);
      if (c < 0) c = 0;
      cover.push_back(c);
      total += c;
    }
    // Distribute kOne exactly so flat areas stay exactly flat after rounding.
    std::int32_t given = 0;
    std::size_t biggest = 0;
    for (std::size_t i = 0; i < cover.size(); ++i) {
      auto w = static_cast<std::int32_t>(std::lround(cover[i] / total * kOne));
      cover[i] = w;
      given += w;
      if (cover[i] > cover[biggest]) biggest = i;
    }
    cover[biggest] += kOne - given;
    for (double c : cover) t.weights.push_back(static_cast<std::int32_t>(c));
    t.count[d] = static_cast<int>(cover.size());
  }
  return t;
}

}  // namespace

RgbaImage downscale(const std::uint8_t* src, int srcW, int srcH, std::size_t srcStride,
                    SourceOrder order, int dstW, int dstH) {
  RgbaImage out;
  if (!src || srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0 ||
      srcStride < static_cast<std::size_t>(srcW) * 4) {
    return out;
  }
  const Taps h = boxTaps(srcW, dstW);
  const Taps v = boxTaps(srcH, dstH);
  const int r = order == SourceOrder::rgba ? 0 : 2;
  const int b = 2 - r;

  // Horizontal pass into 16-bit samples (value x 16), three channels per pixel; only the
  // source rows that the vertical pass reads are converted.
  std::vector<std::uint16_t> mid(static_cast<std::size_t>(dstW) * 3 * srcH);
  for (int y = 0; y < srcH; ++y) {
    const std::uint8_t* row = src + srcStride * static_cast<std::size_t>(y);
    std::uint16_t* o = mid.data() + static_cast<std::size_t>(y) * dstW * 3;
    for (int x = 0; x < dstW; ++x) {
      const std::int32_t* w = h.weights.data() + h.offset[x];
      const std::uint8_t* p = row + static_cast<std::size_t>(h.first[x]) * 4;
      std::int32_t sr = 0, sg = 0, sb = 0;
      for (int k = 0; k < h.count[x]; ++k, p += 4) {
        sr += w[k] * p[r];
        sg += w[k] * p[1];
        sb += w[k] * p[b];
      }
      constexpr int down = kShift - 4;
      constexpr std::int32_t half = 1 << (down - 1);
      o[0] = static_cast<std::uint16_t>((sr + half) >> down);
      o[1] = static_cast<std::uint16_t>((sg + half) >> down);
      o[2] = static_cast<std::uint16_t>((sb + half) >> down);
      o += 3;
    }
  }

  out.width = dstW;
  out.height = dstH;
  out.pixels.resize(static_cast<std::size_t>(dstW) * dstH * 4);
  const std::size_t midRow = static_cast<std::size_t>(dstW) * 3;
  std::vector<std::uint32_t> acc(midRow);
  constexpr int down = kShift + 4;
  constexpr std::uint32_t half = 1u << (down - 1);
  for (int y = 0; y < dstH; ++y) {
    std::fill(acc.begin(), acc.end(), 0u);
    const std::int32_t* w = v.weights.data() + v.offset[y];
    for (int k = 0; k < v.count[y]; ++k) {
      const std::uint16_t* m = mid.data() + midRow * static_cast<std::size_t>(v.first[y] + k);
      const auto wk = static_cast<std::uint32_t>(w[k]);
      for (std::size_t i = 0; i < midRow; ++i) acc[i] += wk * m[i];
    }
    std::uint8_t* o = out.pixels.data() + static_cast<std::size_t>(y) * dstW * 4;
    for (int x = 0; x < dstW; ++x) {
      o[0] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (acc[x * 3] + half) >> down));
      o[1] = static_cast<std::uint8_t>(
          std::min<std::uint32_t>(255, (acc[x * 3 + 1] + half) >> down));
      o[2] = static_cast<std::uint8_t>(
          std::min<std::uint32_t>(255, (acc[x * 3 + 2] + half) >> down));
      o[3] = 255;
      o += 4;
    }
  }
  return out;
}

}  // namespace tavro::ImageScaler
