/*
 * Converts between RgbaImage and PNG bytes in memory through libpng, using callbacks that append
 * to a byte vector or read from a span. libpng errors call `failWithJump`, which jumps back to the
 * `setjmp` in `encode` or `decode`; that branch destroys the libpng structures and returns
 * nullopt. So `setjmp` has to be set before any libpng call that can raise an error, and warnings
 * are silenced.
 */
#include "domain/PngCodec.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <limits>

namespace tavro::PngCodec {

namespace {

// The I/O pointer is the output vector that `encode` registers with `png_set_write_fn`.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// The output lives in memory, so there is nothing to flush.
void noFlush(png_structp) {}

// libpng reports through longjmp; the warning handler keeps it from printing to stderr.
void silentWarning(png_structp, png_const_charp) {}

void failWithJump(png_structp png, png_const_charp) { png_longjmp(png, 1); }

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
};

void readBytes(png_structp png, png_bytep out, png_size_t length) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  // `pos` never exceeds `size`, so the subtraction cannot wrap; a truncated file raises an error
  // here and makes `decode` return nullopt instead of reading past the end.
  if (length > r->size - r->pos) png_error(png, "short");
  std::memcpy(out, r->data + r->pos, length);
  r->pos += length;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encode(const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return std::nullopt;
  }
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failWithJump, silentWarning);
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return std::nullopt;
  }
  std::vector<std::uint8_t> out;
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::nullopt;
  }
  // A guess of a quarter of the raw RGBA size, to cut down regrowth.
  out.reserve(static_cast<std::size_t>(image.width) * image.height);
  png_set_write_fn(png, &out, appendBytes, noFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Level 1 without row filters: about a third of the default's time for a slightly
  // larger file.
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  // libpng takes non-const row pointers, while writing only reads them.
  auto* base = const_cast<png_bytep>(image.pixels.data());
  for (int y = 0; y < image.height; ++y) {
    rows[static_cast<std::size_t>(y)] = base + static_cast<std::size_t>(y) * image.width * 4;
  }
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::optional<RgbaImage> decode(std::span<const std::uint8_t> bytes) {
  // Non-PNG bytes are rejected by the 8-byte signature before any libpng structure is made.
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::nullopt;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failWithJump, silentWarning);
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return std::nullopt;
  }
  Reader reader{bytes.data(), bytes.size(), 0};
  RgbaImage image;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  png_set_read_fn(png, &reader, readBytes);
  // Screenshots are at most a few thousand pixels a side; refuse absurd headers before
  // allocating for them.
  png_set_user_limits(png, 32768, 32768);
  png_read_info(png, info);
  // Palette and low-bit grey are expanded, 16-bit reduced to 8, grey widened to RGB, an opaque
  // 0xff alpha appended when absent, and interlaced passes merged; `png_read_update_info` must
  // follow so the sizes below reflect these steps.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  // Confirms the transforms yielded exactly 4 bytes per pixel, e.g. 400 row bytes for a width of
  // 100.
  if (w == 0 || h == 0 || png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * 4) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  image.width = static_cast<int>(w);
  image.height = static_cast<int>(h);
  image.pixels.resize(static_cast<std::size_t>(w) * h * 4);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y)
    rows[y] = image.pixels.data() + static_cast<std::size_t>(y) * w * 4;
  png_read_image(png, rows.data());
  // Reads the chunks after the image data, so damage there also ends in nullopt.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

}  // namespace tavro::PngCodec
