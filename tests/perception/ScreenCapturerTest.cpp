#include "perception/X11ScreenCapturer.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "domain/Perceptual.h"
#include "domain/PngCodec.h"
#include "support/XServer.h"

using namespace tavro;

namespace {

// System V shared-memory segments attached to this process.
int sharedSegmentsMapped() {
  std::ifstream maps("/proc/self/maps");
  int n = 0;
  for (std::string line; std::getline(maps, line);) {
    if (line.find("/SYSV") != std::string::npos) ++n;
  }
  return n;
}

// What a toolkit's handlers do when it opens its display after ours (Qt's I/O handler ends
// the process): stand-ins that end this test instead.
int fatalXError(Display*, XErrorEvent*) { std::_Exit(3); }
int fatalIOError(Display*) { std::_Exit(4); }

}  // namespace

TEST(X11ScreenCapturer, BudgetWidth) {
  struct Case {
    std::int64_t w, h, expected;
  };
  for (const Case c :
       {Case{1600, 1250, 1600}, Case{1601, 1250, 1600}, Case{2560, 1600, 1789},
        Case{3024, 1964, 1755}, Case{1920, 1080, 1886}, Case{3840, 2160, 1886},
        Case{5120, 2880, 1886}, Case{0, 0, 0}, Case{1, 1, 1}, Case{100000000, 1, 14142136}}) {
    EXPECT_EQ(X11ScreenCapturer::budgetWidth(c.w, c.h), c.expected) << c.w << "x" << c.h;
  }
}

TEST(X11ScreenCapturer, RgbaToPngSizes) {
  auto sizeOf = [](std::int64_t w, std::int64_t h, std::int64_t targetW,
                   std::int64_t shortBy = 0) -> std::optional<std::pair<int, int>> {
    std::vector<std::uint8_t> rgba(
        static_cast<std::size_t>(std::max<std::int64_t>(0, w * h * 4 - shortBy)), 200);
    auto png = X11ScreenCapturer::rgbaToPNG(rgba, w, h, targetW);
    if (!png) return std::nullopt;
    auto img = PngCodec::decode(*png);
    if (!img) return std::pair{-1, -1};
    return std::pair{img->width, img->height};
  };
  using P = std::pair<int, int>;
  EXPECT_EQ(sizeOf(1601, 1250, X11ScreenCapturer::budgetWidth(1601, 1250)), P(1600, 1249));
  EXPECT_EQ(sizeOf(40, 30, 0), P(1, 1));
  EXPECT_EQ(sizeOf(40, 30, -5), P(1, 1));
  EXPECT_EQ(sizeOf(40, 30, 400), P(40, 30));
  EXPECT_EQ(sizeOf(40, 30, 20), P(20, 15));
  EXPECT_EQ(sizeOf(40, 30, 40, 1), std::nullopt);
  EXPECT_EQ(sizeOf(0, 30, 10), std::nullopt);
}

TEST(X11ScreenCapturer, SolidRootAt2560x1600) {
  testsupport::XServer server(2560, 1600);
  ASSERT_TRUE(server.ok()) << "Xvfb did not start";
  ASSERT_EQ(testsupport::runProgram({"xsetroot", "-solid", "#3366cc"}, server.display()), 0);

  X11ScreenCapturer capturer(server.display());
  auto image = capturer.captureImage();
  ASSERT_TRUE(image);
  auto png = capturer.capturePNG();
  ASSERT_TRUE(png);
  auto decoded = PngCodec::decode(*png);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 1789);
  EXPECT_EQ(decoded->height, 1118);
  std::size_t off = 0;
  for (std::size_t i = 0; i < decoded->pixels.size(); i += 4) {
    const std::uint8_t* p = &decoded->pixels[i];
    if (p[0] != 0x33 || p[1] != 0x66 || p[2] != 0xcc || p[3] != 255) ++off;
  }
  EXPECT_EQ(off, 0u) << "pixels not of the root colour";
  EXPECT_EQ(Perceptual::dHash(*png), 0u);
  EXPECT_EQ(Perceptual::dHash(*image), 0u);
}

TEST(X11ScreenCapturer, NoServerIsAbsent) {
  X11ScreenCapturer capturer(":9999");
  EXPECT_EQ(capturer.capturePNG(), std::nullopt);
}

TEST(X11ScreenCapturer, LostServerEndsNothing) {
  // Xlib's default I/O error handler would exit the process when the server goes away.
  auto server = std::make_unique<testsupport::XServer>(640, 480);
  ASSERT_TRUE(server->ok());
  const std::string display = server->display();
  X11ScreenCapturer capturer(display);
  ASSERT_TRUE(capturer.captureImage());
  XSetErrorHandler(fatalXError);
  XSetIOErrorHandler(fatalIOError);
  server.reset();
  EXPECT_EQ(capturer.captureImage(), std::nullopt);
  EXPECT_EQ(capturer.capturePNG(), std::nullopt);

  // A server on the same display later is picked up again.
  testsupport::XServer again(320, 200);
  ASSERT_TRUE(again.ok());
  if (again.display() == display) {
    auto image = capturer.captureImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 320);
    // The lost connection's shared-memory buffer is unmapped; only the new one remains.
    EXPECT_EQ(sharedSegmentsMapped(), 1);
  }
}
