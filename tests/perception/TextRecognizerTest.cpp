#include "perception/TesseractTextRecognizer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "domain/PngCodec.h"

using namespace tavro;

namespace {

std::vector<std::uint8_t> readFixture(const std::string& name) {
  std::ifstream in(std::string(TAVRO_FIXTURES_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(TesseractTextRecognizer, ReadsThreeLinesInOrder) {
  const auto png = readFixture("ocr-three-lines.png");
  ASSERT_FALSE(png.empty());
  const std::string expected =
      "Quarterly report for Northwind Traders\n"
      "Invoice 2041 was sent on 14 March\n"
      "Meeting notes: review the budget draft";
  TesseractTextRecognizer recognizer;
  EXPECT_EQ(recognizer.recognize(png), expected);
  // The engine kept for this thread serves a second call; another thread gets its own.
  EXPECT_EQ(recognizer.recognize(png), expected);
  std::optional<std::string> fromOtherThread;
  std::thread([&] { fromOtherThread = recognizer.recognize(png); }).join();
  EXPECT_EQ(fromOtherThread, expected);
}

TEST(TesseractTextRecognizer, NothingReadIsAbsent) {
  TesseractTextRecognizer recognizer;
  RgbaImage blank{200, 80, std::vector<std::uint8_t>(std::size_t{200} * 80 * 4, 255)};
  EXPECT_EQ(recognizer.recognize(PngCodec::encode(blank).value()), std::nullopt);
  // Bytes that are not an image are absent, and said nowhere.
  testing::internal::CaptureStderr();
  const std::vector<std::uint8_t> notImage = {'n', 'o', 't', ' ', 'p', 'n', 'g'};
  EXPECT_EQ(recognizer.recognize(notImage), std::nullopt);
  const std::vector<std::uint8_t> longer(64, 'x');
  EXPECT_EQ(recognizer.recognize(longer), std::nullopt);
  EXPECT_EQ(recognizer.recognize({}), std::nullopt);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The picture the estimation loop hands over: light text on a dark ground (a dark theme)
// reads as well as dark on light, and a stop asked for mid-page ends the reading early.
TEST(TesseractTextRecognizer, ReadsDecodedPicturesDarkOrLightAndStopsWhenAsked) {
  const auto png = readFixture("ocr-three-lines.png");
  auto light = PngCodec::decode(png).value();
  RgbaImage dark = light;
  for (std::size_t i = 0; i < dark.pixels.size(); i += 4) {
    for (std::size_t c = 0; c < 3; ++c) dark.pixels[i + c] = 255 - dark.pixels[i + c];
  }
  const std::string expected =
      "Quarterly report for Northwind Traders\n"
      "Invoice 2041 was sent on 14 March\n"
      "Meeting notes: review the budget draft";
  TesseractTextRecognizer recognizer;
  EXPECT_EQ(recognizer.recognizeImage(light, {}), expected);
  EXPECT_EQ(recognizer.recognizeImage(dark, {}), expected);

  // A tall page of the same lines: a whole reading takes long enough to be cut short.
  RgbaImage tall{light.width, light.height * 12, {}};
  for (int i = 0; i < 12; ++i) {
    tall.pixels.insert(tall.pixels.end(), light.pixels.begin(), light.pixels.end());
  }
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  ASSERT_TRUE(recognizer.recognizeImage(tall, {}).has_value());
  const auto whole = Clock::now() - start;

  std::stop_source stop;
  std::jthread asker([&] {
    std::this_thread::sleep_for(whole / 10);
    stop.request_stop();
  });
  start = Clock::now();
  EXPECT_EQ(recognizer.recognizeImage(tall, stop.get_token()), std::nullopt);
  EXPECT_LT(Clock::now() - start, whole / 2);
}
