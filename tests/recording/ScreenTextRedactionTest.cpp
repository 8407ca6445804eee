// A token on screen read by the real text recognizer and stored by the estimation loop:
// recognition puts spaces into it, and still none of it reaches the database.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/EstimationLoop.h"
#include "domain/Sanitizer.h"
#include "perception/TesseractTextRecognizer.h"
#include "support/FakeClock.h"
#include "support/RawSqlite.h"
#include "support/TempDir.h"

using namespace tavro;
using namespace tavro::test;

namespace {

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// The fixture shows "Authorization: Bearer <token> expires soon" in a monospaced font at 13
// points, as a terminal or an editor does, with the signed token
// eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiI0NzExIiwibmFtZSI6IkFkYSIsImlhdCI6MTcxNjIzOTAyMn0
// .nn_CyoyD61Euj7oi42Sf9Ue0BThXT82agWMzql25ER4 (rendered without the line break).

TEST(ScreenTextRedaction, ATokenReadInPiecesIsNotStored) {
  const std::string fixture = std::string(TAVRO_FIXTURES_DIR) + "/ocr-split-token.png";
  auto recognizer = std::make_shared<TesseractTextRecognizer>();
  TempDir dir;
  const std::string dbPath = dir.file("tavro-raw.sqlite");
  auto store = std::make_shared<Store>(dbPath);
  ASSERT_GT(store->frames().insertScreenshot(
                1000, fixture, R"(app="Terminal" window="api" repo="" idle="0s")", std::nullopt),
            0);
  EstimationLoop loop{EstimationLoopParts{store, recognizer, std::make_shared<FakeClock>(5000)}};
  ASSERT_EQ(loop.pass().count(), 0);

  const auto stored = RawSqlite(dbPath).query("SELECT ocr_text FROM screenshot");
  ASSERT_EQ(stored.size(), 1U);
  EXPECT_EQ(stored[0], "Authorization: Bearer [redacted] expires soon");

  // What makes the case: the recognizer reads the token with spaces around its dots and
  // inside its parts, which redaction one word at a time leaves in pieces.
  const std::string read = recognizer->recognize(readFile(fixture)).value_or("");
  EXPECT_NE(read.find(". eyJ"), std::string::npos) << read;
  EXPECT_NE(Sanitizer::redactSecrets(read).find("eyJ"), std::string::npos) << read;
}
