#include "perception/TesseractTextRecognizer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "domain/Estimate.h"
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
  EXPECT_EQ(recognizer.recognizeImage(light, {}, std::nullopt), expected);
  EXPECT_EQ(recognizer.recognizeImage(dark, {}, std::nullopt), expected);

  // A tall page of the same lines: a whole reading takes long enough to be cut short.
  RgbaImage tall{light.width, light.height * 12, {}};
  for (int i = 0; i < 12; ++i) {
    tall.pixels.insert(tall.pixels.end(), light.pixels.begin(), light.pixels.end());
  }
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  ASSERT_TRUE(recognizer.recognizeImage(tall, {}, std::nullopt).has_value());
  const auto whole = Clock::now() - start;

  std::stop_source stop;
  std::jthread asker([&] {
    std::this_thread::sleep_for(whole / 10);
    stop.request_stop();
  });
  start = Clock::now();
  EXPECT_EQ(recognizer.recognizeImage(tall, stop.get_token(), std::nullopt), std::nullopt);
  EXPECT_LT(Clock::now() - start, whole / 2);
}

// Only the start of a frame's text is kept, so the estimation loop asks for the leading
// lines: they must be the lines a whole reading begins with, columns in the same order, in
// light and dark, and enough of them that the kept start is the same.
TEST(TesseractTextRecognizer, LeadingLinesAreTheStartOfAWholeReading) {
  const auto lines = PngCodec::decode(readFixture("ocr-three-lines.png")).value();
  // Three columns of the three lines eight times over, far enough apart to read as columns.
  constexpr int kRepeats = 8;
  constexpr int kColumns = 3;
  const int gap = 120;
  RgbaImage light{(lines.width + gap) * kColumns, lines.height * kRepeats, {}};
  light.pixels.assign(static_cast<std::size_t>(light.width) * light.height * 4, 255);
  for (int column = 0; column < kColumns; ++column) {
    for (int r = 0; r < kRepeats; ++r) {
      for (int y = 0; y < lines.height; ++y) {
        const auto from = lines.pixels.begin() + static_cast<std::ptrdiff_t>(y) * lines.width * 4;
        const std::ptrdiff_t x = static_cast<std::ptrdiff_t>(column) * (lines.width + gap);
        const auto to = light.pixels.begin() +
                        (static_cast<std::ptrdiff_t>(r * lines.height + y) * light.width + x) * 4;
        std::copy(from, from + static_cast<std::ptrdiff_t>(lines.width) * 4, to);
      }
    }
  }
  RgbaImage dark = light;
  for (std::size_t i = 0; i < dark.pixels.size(); i += 4) {
    for (std::size_t c = 0; c < 3; ++c) dark.pixels[i + c] = 255 - dark.pixels[i + c];
  }
  TesseractTextRecognizer recognizer;
  for (const RgbaImage* page : {&light, &dark}) {
    const auto whole = recognizer.recognizeImage(*page, {}, std::nullopt);
    const auto leading = recognizer.recognizeImage(*page, {}, Estimate::kOcrSnippetScalars);
    ASSERT_TRUE(whole && leading);
    EXPECT_LT(leading->size(), whole->size() / 2);
    EXPECT_EQ(whole->substr(0, leading->size() + 1), *leading + "\n");
    EXPECT_EQ(Estimate::ocrSnippet(*leading), Estimate::ocrSnippet(*whole));
  }
  // A page that holds less than asked for is read whole.
  EXPECT_EQ(recognizer.recognizeImage(lines, {}, Estimate::kOcrSnippetScalars),
            "Quarterly report for Northwind Traders\n"
            "Invoice 2041 was sent on 14 March\n"
            "Meeting notes: review the budget draft");
}

// A picture that differs from one read earlier only below and right of the lines its kept
// text came from (a line typed at the bottom of the window) has the same leading lines, and
// takes them without a reading; a change among those lines, or text that shows up to their
// left (which may be read first, as a column of its own), is read.
TEST(TesseractTextRecognizer, LeadingLinesAreReadAgainOnlyWhereTheyMayChange) {
  const auto lines = PngCodec::decode(readFixture("ocr-three-lines.png")).value();
  const auto paste = [&](RgbaImage& page, int left, int top) {
    for (int y = 0; y < lines.height; ++y) {
      const auto from = lines.pixels.begin() + static_cast<std::ptrdiff_t>(y) * lines.width * 4;
      const auto to =
          page.pixels.begin() + (static_cast<std::ptrdiff_t>(top + y) * page.width + left) * 4;
      std::copy(from, from + static_cast<std::ptrdiff_t>(lines.width) * 4, to);
    }
  };
  // Two columns of the three lines eight times over, a margin on their left, and room for
  // more below them.
  constexpr int kRepeats = 8;
  const int margin = lines.width / 2;
  const int gap = 120;
  RgbaImage page{margin + 2 * (lines.width + gap), lines.height * (kRepeats + 4), {}};
  page.pixels.assign(static_cast<std::size_t>(page.width) * page.height * 4, 255);
  for (int column = 0; column < 2; ++column) {
    for (int r = 0; r < kRepeats; ++r)
      paste(page, margin + column * (lines.width + gap), r * lines.height);
  }
  const int below = (kRepeats + 2) * lines.height;
  RgbaImage typedBelow = page;
  paste(typedBelow, margin + lines.width / 2, below);
  RgbaImage typedLeft = page;
  paste(typedLeft, 0, below);
  RgbaImage changedAtTop = page;
  for (std::size_t i = 0; i < static_cast<std::size_t>(page.width) * 4 * 3; ++i) {
    changedAtTop.pixels[i] = 0;
  }

  const struct {
    const char* name;
    const RgbaImage* picture;
    bool readAgain;
  } cases[] = {
      {"typed below", &typedBelow, false},
      {"typed to the left", &typedLeft, true},
      {"changed at the top", &changedAtTop, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TesseractTextRecognizer recognizer;
    ASSERT_TRUE(recognizer.recognizeImage(page, {}, Estimate::kOcrSnippetScalars));
    const auto text = recognizer.recognizeImage(*c.picture, {}, Estimate::kOcrSnippetScalars);
    EXPECT_EQ(recognizer.readings(), c.readAgain ? 2 : 1);
    // Taken or read, it is the text a reading of that picture gives.
    TesseractTextRecognizer fresh;
    EXPECT_EQ(text, fresh.recognizeImage(*c.picture, {}, Estimate::kOcrSnippetScalars));
    EXPECT_EQ(
        Estimate::ocrSnippet(text.value_or("")),
        Estimate::ocrSnippet(fresh.recognizeImage(*c.picture, {}, std::nullopt).value_or("")));
  }
}
