#include "perception/TesseractTextRecognizer.h"

#include <gtest/gtest.h>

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
  RgbaImage blank{200, 80, std::vector<std::uint8_t>(200 * 80 * 4, 255)};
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
