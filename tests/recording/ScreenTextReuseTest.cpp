// The estimation loop with the real text recognizer reads a picture's pixels once: a frame
// that shows exactly the pixels of a frame read earlier takes that frame's text, and a frame
// that differs in the smallest corner (a tray icon's animation) is read again.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/EstimationLoop.h"
#include "domain/PngCodec.h"
#include "perception/TesseractTextRecognizer.h"
#include "support/FakeClock.h"
#include "support/RawSqlite.h"
#include "support/TempDir.h"

using namespace tavro;
using namespace tavro::test;

TEST(ScreenTextReuse, SamePixelsAreReadOnceAndChangedPixelsAgain) {
  std::ifstream in(std::string(TAVRO_FIXTURES_DIR) + "/ocr-three-lines.png", std::ios::binary);
  const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
  const RgbaImage shown = PngCodec::decode(png).value();
  // A 4 x 4 spot in the bottom right corner changes colour, far from the text.
  RgbaImage animated = shown;
  for (int y = shown.height - 4; y < shown.height; ++y) {
    for (int x = shown.width - 4; x < shown.width; ++x) {
      animated.pixels[(static_cast<std::size_t>(y) * shown.width + x) * 4] = 40;
    }
  }

  TempDir dir;
  const std::string dbPath = dir.file("tavro-raw.sqlite");
  auto store = std::make_shared<Store>(dbPath);
  // The same window: the picture, its animated twin, the picture again, the twin again.
  const std::vector<const RgbaImage*> frames = {&shown, &animated, &shown, &animated};
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const std::string path = dir.file(std::to_string(i) + ".png");
    const auto bytes = PngCodec::encode(*frames[i]).value();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    ASSERT_GT(store->frames().insertScreenshot(static_cast<int64_t>(1000 + i), path,
                                               R"(app="Mail" window="Inbox" repo="" idle="0s")",
                                               std::nullopt),
              0);
  }
  EstimationLoop loop{EstimationLoopParts{store, std::make_shared<TesseractTextRecognizer>(),
                                          std::make_shared<FakeClock>(5000)}};
  for (std::size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(loop.pass().count(), 0);

  EXPECT_EQ(loop.recognitions(), 2);
  const std::string text =
      "Quarterly report for Northwind Traders Invoice 2041 was sent on 14 March Meeting notes: "
      "review the budget draft";
  EXPECT_EQ(RawSqlite(dbPath).query("SELECT ocr_text FROM screenshot ORDER BY ts"),
            (std::vector<std::string>(frames.size(), text)));
}
