#include "domain/ImageScaler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TAVRO_SCALER_AVX2 1
#endif

namespace tavro::ImageScaler {

namespace {

// Fixed-point weights: every destination sample's weights sum to exactly kOne, so a flat
// area stays exactly flat.
constexpr int kShift = 12;
constexpr std::int32_t kOne = 1 << kShift;
// The horizontal pass keeps 4 fractional bits: value x 16 fits 16 bits with room to spare.
constexpr int kMidShift = kShift - 4;
constexpr int kOutShift = kShift + 4;

// Weights of each destination sample over source indices [first, first + count). The count
// is the same for every sample (padded with zero weights, rounded up to even) so the inner
// loops have no per-sample bounds; `first` is moved left where padding would run past the
// end of the source.
struct Taps {
  int count = 0;
  std::vector<int> first;
  std::vector<std::int16_t> weights;  // count per destination sample
  std::vector<std::int32_t> pairs;    // the same weights two by two, as madd wants them
};

Taps boxTaps(int srcLen, int dstLen) {
  const double scale = static_cast<double>(srcLen) / dstLen;
  struct Span {
    int first;
    std::vector<std::int32_t> w;
  };
  std::vector<Span> spans(static_cast<std::size_t>(dstLen));
  int widest = 1;
  for (int d = 0; d < dstLen; ++d) {
    double lo = d * scale;
    double hi = lo + scale;
    if (scale < 1.0) {  // enlarging: the one source sample under the centre
      lo = std::floor((d + 0.5) * scale);
      hi = lo + 1.0;
    }
    const int first = std::clamp(static_cast<int>(std::floor(lo)), 0, srcLen - 1);
    const int last = std::clamp(static_cast<int>(std::ceil(hi)) - 1, first, srcLen - 1);
    std::vector<double> cover;
    double total = 0;
    for (int s = first; s <= last; ++s) {
      const double c = std::max(0.0, std::min<double>(hi, s + 1) - std::max<double>(lo, s));
      cover.push_back(c);
      total += c;
    }
    Span& span = spans[static_cast<std::size_t>(d)];
    span.first = first;
    // Round down, then hand the units still missing to the largest remainders: no weight
    // strays a whole unit from its share. Rounding each to nearest and putting the whole
    // difference on one tap made that tap negative when a span covers a few hundred pixels
    // (the hash thumbnail), several grey levels off for a bright stripe.
    std::int32_t given = 0;
    std::vector<std::pair<double, std::size_t>> remainders;
    for (std::size_t i = 0; i < cover.size(); ++i) {
      const double exact = cover[i] / total * kOne;
      const auto w = static_cast<std::int32_t>(std::floor(exact));
      span.w.push_back(w);
      given += w;
      remainders.emplace_back(exact - w, i);
    }
    std::stable_sort(remainders.begin(), remainders.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t k = 0; given < kOne; ++k, ++given) {
      ++span.w[remainders[k % remainders.size()].second];
    }
    widest = std::max(widest, static_cast<int>(span.w.size()));
  }
  Taps t;
  t.count = (widest + 1) / 2 * 2;
  t.first.resize(static_cast<std::size_t>(dstLen));
  t.weights.assign(static_cast<std::size_t>(dstLen) * t.count, 0);
  for (int d = 0; d < dstLen; ++d) {
    const Span& span = spans[static_cast<std::size_t>(d)];
    int first = span.first;
    int shift = 0;
    if (first + t.count > srcLen) {
      shift = std::min(first, first + t.count - srcLen);
      first -= shift;
    }
    t.first[static_cast<std::size_t>(d)] = first;
    for (std::size_t i = 0; i < span.w.size(); ++i) {
      const std::size_t at = static_cast<std::size_t>(d) * t.count + shift + i;
      if (at < static_cast<std::size_t>(d + 1) * t.count) {
        t.weights[at] = static_cast<std::int16_t>(span.w[i]);
      }
    }
  }
  t.pairs.resize(t.weights.size() / 2);
  for (std::size_t i = 0; i < t.pairs.size(); ++i) {
    t.pairs[i] =
        static_cast<std::int32_t>(static_cast<std::uint16_t>(t.weights[2 * i]) |
                                  (static_cast<std::uint32_t>(t.weights[2 * i + 1]) << 16));
  }
  return t;
}

// Taps that would read outside the source (a source narrower than the padded tap count).
bool tapsFit(const Taps& t, int srcLen) {
  for (int f : t.first) {
    if (f < 0 || f + t.count > srcLen) return false;
  }
  return true;
}

inline std::uint32_t load32(const void* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

#if defined(TAVRO_SCALER_AVX2)
// AVX2 forms of the two passes, chosen at run time on processors that have it; they stop
// where fewer than a full step is left and the SSE2 code finishes the row.
__attribute__((target("avx2"))) int horizontalPairsAvx2(const std::uint8_t* row, const Taps& h,
                                                        int dstW, std::int16_t* out) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i half = _mm256_set1_epi32(1 << (kMidShift - 1));
  const int steps = h.count / 2;
  int x = 0;
  for (; x + 2 <= dstW; x += 2) {
    const std::uint8_t* pa =
        row + static_cast<std::size_t>(h.first[static_cast<std::size_t>(x)]) * 4;
    const std::uint8_t* pb =
        row + static_cast<std::size_t>(h.first[static_cast<std::size_t>(x) + 1]) * 4;
    const std::int32_t* wa = &h.pairs[static_cast<std::size_t>(x) * steps];
    const std::int32_t* wb = wa + steps;
    __m256i acc = half;
    for (int k = 0; k < steps; ++k) {
      // Pixel x's taps in the low lane, pixel x + 1's in the high lane.
      const __m128i a =
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pa + std::ptrdiff_t{8} * k));
      const __m128i b =
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pb + std::ptrdiff_t{8} * k));
      const __m256i ab = _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
      const __m256i wide = _mm256_unpacklo_epi8(ab, zero);
      const __m256i pair = _mm256_unpacklo_epi16(wide, _mm256_srli_si256(wide, 8));
      const __m256i wv = _mm256_setr_epi32(wa[k], wa[k], wa[k], wa[k], wb[k], wb[k], wb[k], wb[k]);
      acc = _mm256_add_epi32(acc, _mm256_madd_epi16(pair, wv));
    }
    acc = _mm256_srai_epi32(acc, kMidShift);
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(acc, acc), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + static_cast<std::size_t>(x) * 4),
                     _mm256_castsi256_si128(packed));
  }
  return x;
}

__attribute__((target("avx2"))) std::size_t verticalAvx2(const std::int16_t* const* rows,
                                                         const std::int32_t* pairs, int count,
                                                         std::size_t n, std::uint8_t* out) {
  const __m256i half = _mm256_set1_epi32(1 << (kOutShift - 1));
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256i lo = half, hi = half;
    for (int k = 0; k < count; k += 2) {
      const __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + i));
      const __m256i r1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k + 1] + i));
      const __m256i wv = _mm256_set1_epi32(pairs[k / 2]);
      lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(r0, r1), wv));
      hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(r0, r1), wv));
    }
    const __m256i words =
        _mm256_packs_epi32(_mm256_srai_epi32(lo, kOutShift), _mm256_srai_epi32(hi, kOutShift));
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(bytes));
  }
  return i;
}

bool hasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// Horizontal pass of one source row into 4 samples (value x 16) per destination pixel.
void horizontalRow(const std::uint8_t* row, const Taps& h, int dstW, std::int16_t* out) {
  int x = 0;
#if defined(TAVRO_SCALER_AVX2)
  if (hasAvx2()) x = horizontalPairsAvx2(row, h, dstW, out);
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi32(1 << (kMidShift - 1));
  for (; x < dstW; ++x) {
    const std::uint8_t* p =
        row + static_cast<std::size_t>(h.first[static_cast<std::size_t>(x)]) * 4;
    const std::int32_t* w = &h.pairs[static_cast<std::size_t>(x) * (h.count / 2)];
    __m128i acc = half;
    for (int k = 0; k < h.count / 2; ++k, p += 8) {
      // Two neighbouring source pixels, channel by channel: a0 b0 a1 b1 ... as 16-bit lanes.
      const __m128i ab = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
      const __m128i wide = _mm_unpacklo_epi8(ab, zero);
      const __m128i pair = _mm_unpacklo_epi16(wide, _mm_srli_si128(wide, 8));
      acc = _mm_add_epi32(acc, _mm_madd_epi16(pair, _mm_set1_epi32(w[k])));
    }
    acc = _mm_srai_epi32(acc, kMidShift);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + static_cast<std::size_t>(x) * 4),
                     _mm_packs_epi32(acc, acc));
  }
#else
  for (int x = 0; x < dstW; ++x) {
    const std::uint8_t* p =
        row + static_cast<std::size_t>(h.first[static_cast<std::size_t>(x)]) * 4;
    const std::int16_t* w = &h.weights[static_cast<std::size_t>(x) * h.count];
    std::int32_t s[4] = {1 << (kMidShift - 1), 1 << (kMidShift - 1), 1 << (kMidShift - 1),
                         1 << (kMidShift - 1)};
    for (int k = 0; k < h.count; ++k, p += 4) {
      for (int c = 0; c < 4; ++c) s[c] += w[k] * p[c];
    }
    for (int c = 0; c < 4; ++c)
      out[static_cast<std::size_t>(x) * 4 + c] = static_cast<std::int16_t>(s[c] >> kMidShift);
  }
#endif
}

// Vertical pass: `count` rows of samples (row stride `n` samples) into n bytes.
void verticalRow(const std::int16_t* const* rows, const std::int16_t* w, const std::int32_t* pairs,
                 int count, std::size_t n, std::uint8_t* out) {
  std::size_t i = 0;
#if defined(TAVRO_SCALER_AVX2)
  if (hasAvx2()) i = verticalAvx2(rows, pairs, count, n, out);
#endif
#if defined(__SSE2__)
  const __m128i half = _mm_set1_epi32(1 << (kOutShift - 1));
  for (; i + 8 <= n; i += 8) {
    __m128i lo = half, hi = half;
    for (int k = 0; k < count; k += 2) {
      const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i));
      const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + i));
      const __m128i wv = _mm_set1_epi32(pairs[k / 2]);
      lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(r0, r1), wv));
      hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(r0, r1), wv));
    }
    lo = _mm_srai_epi32(lo, kOutShift);
    hi = _mm_srai_epi32(hi, kOutShift);
    const __m128i words = _mm_packs_epi32(lo, hi);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words, words));
  }
#endif
  for (; i < n; ++i) {
    std::int32_t s = 1 << (kOutShift - 1);
    for (int k = 0; k < count; ++k) s += w[k] * rows[k][i];
    out[i] = static_cast<std::uint8_t>(std::clamp(s >> kOutShift, 0, 255));
  }
}

}  // namespace

struct Downscaler::State {
  State(int srcW, int srcH, SourceOrder order, int dstW, int dstH)
      : order(order),
        srcH(srcH),
        dstW(dstW),
        h(boxTaps(srcW, dstW)),
        v(boxTaps(srcH, dstH)),
        rowSamples(static_cast<std::size_t>(dstW) * 4),
        mid(rowSamples * static_cast<std::size_t>(v.count)),
        rows(static_cast<std::size_t>(v.count)) {
    out.width = dstW;
    out.height = dstH;
    out.pixels.resize(rowSamples * static_cast<std::size_t>(dstH));
  }

  // One source row, scaled horizontally into the ring if an output row still needs it, and
  // every output row whose last source row this was.
  void add(const std::uint8_t* row) {
    const int r = added++;
    const auto dstH = static_cast<int>(v.first.size());
    if (next >= dstH || r < v.first[static_cast<std::size_t>(next)]) return;
    // Horizontally scaled rows live in a ring of v.count rows: the rows one output row
    // needs never collide in it, each source row is scaled once, and the working set stays
    // in cache.
    const auto ring = static_cast<std::size_t>(v.count);
    horizontalRow(row, h, dstW, mid.data() + rowSamples * (static_cast<std::size_t>(r) % ring));
    for (; next < dstH && v.first[static_cast<std::size_t>(next)] + v.count - 1 <= r; ++next) {
      emit(next);
    }
  }

  void emit(int y) {
    const auto ring = static_cast<std::size_t>(v.count);
    const int first = v.first[static_cast<std::size_t>(y)];
    for (int k = 0; k < v.count; ++k) {
      rows[static_cast<std::size_t>(k)] =
          mid.data() + rowSamples * (static_cast<std::size_t>(first + k) % ring);
    }
    std::uint8_t* o = out.pixels.data() + rowSamples * static_cast<std::size_t>(y);
    verticalRow(rows.data(), &v.weights[static_cast<std::size_t>(y) * v.count],
                &v.pairs[static_cast<std::size_t>(y) * (v.count / 2)], v.count, rowSamples, o);
    // To RGBA with opaque alpha (the X server's fourth byte is padding, often 0).
    for (int x = 0; x < dstW; ++x, o += 4) {
      std::uint32_t px = load32(o);
      if (order == SourceOrder::bgrx) {
        px = ((px & 0xffu) << 16) | (px & 0xff00u) | ((px >> 16) & 0xffu);
      }
      px |= 0xff000000u;
      std::memcpy(o, &px, 4);
    }
  }

  SourceOrder order;
  int srcH;
  int dstW;
  Taps h;
  Taps v;
  std::size_t rowSamples;
  std::vector<std::int16_t> mid;
  std::vector<const std::int16_t*> rows;
  RgbaImage out;
  int added = 0;  // source rows taken so far
  int next = 0;   // the first output row not yet written
};

Downscaler::Downscaler(int srcW, int srcH, SourceOrder order, int dstW, int dstH) {
  if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0) return;
  auto state = std::make_unique<State>(srcW, srcH, order, dstW, dstH);
  if (tapsFit(state->h, srcW) && tapsFit(state->v, srcH)) state_ = std::move(state);
}

Downscaler::~Downscaler() = default;
Downscaler::Downscaler(Downscaler&&) noexcept = default;
Downscaler& Downscaler::operator=(Downscaler&&) noexcept = default;

bool Downscaler::ready() const { return state_ != nullptr; }

void Downscaler::addRows(const std::uint8_t* rows, int count, std::size_t stride) {
  if (!state_ || rows == nullptr) return;
  for (int i = 0; i < count && state_->added < state_->srcH; ++i) {
    state_->add(rows + stride * static_cast<std::size_t>(i));
  }
}

RgbaImage Downscaler::finish() {
  if (!state_ || state_->added < state_->srcH) return {};
  RgbaImage out = std::move(state_->out);
  state_.reset();
  return out;
}

RgbaImage downscale(const std::uint8_t* src, int srcW, int srcH, std::size_t srcStride,
                    SourceOrder order, int dstW, int dstH) {
  if (!src || srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0 ||
      srcStride < static_cast<std::size_t>(srcW) * 4) {
    return {};
  }
  Downscaler whole(srcW, srcH, order, dstW, dstH);
  if (whole.ready()) {
    whole.addRows(src, srcH, srcStride);
    return whole.finish();
  }
  // A source only a pixel or two wide cannot hold the padded taps: copy it into a wider
  // buffer with clamped edges once, which costs nothing at such sizes. The extra columns and
  // rows carry zero weight: they only make the reads safe.
  const Taps h = boxTaps(srcW, dstW);
  const Taps v = boxTaps(srcH, dstH);
  const int pw = std::max(srcW, h.count);
  const int ph = std::max(srcH, v.count);
  if (!tapsFit(h, pw) || !tapsFit(v, ph)) return {};
  std::vector<std::uint8_t> padded(static_cast<std::size_t>(pw) * ph * 4, 0);
  for (int y = 0; y < ph; ++y) {
    for (int x = 0; x < pw; ++x) {
      std::memcpy(&padded[(static_cast<std::size_t>(y) * pw + x) * 4],
                  src + srcStride * static_cast<std::size_t>(std::min(y, srcH - 1)) +
                      static_cast<std::size_t>(std::min(x, srcW - 1)) * 4,
                  4);
    }
  }
  Downscaler::State state(srcW, srcH, order, dstW, dstH);
  for (int y = 0; y < ph; ++y) {
    state.add(padded.data() + static_cast<std::size_t>(y) * pw * 4);
  }
  return std::move(state.out);
}

}  // namespace tavro::ImageScaler
