#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "model/BlockSource.h"
#include "model/BlockStatus.h"
#include "model/Category.h"
#include "model/Hints.h"
#include "model/Invoice.h"
#include "model/InvoiceStatus.h"
#include "model/Overview.h"
#include "model/PermissionStatus.h"
#include "model/Project.h"
#include "model/ProviderConfig.h"
#include "model/ProviderSettingsUpdate.h"
#include "model/RawCapture.h"
#include "model/RoundingMode.h"
#include "model/WindowSignal.h"
#include "model/WorkBlock.h"

using namespace tavro;

TEST(Records, RawCaptureFromWindowDropsEmptyTitleAndNeverSetsRepo) {
  EXPECT_EQ(RawCapture::fromWindow({"Code", std::string(""), 7}, 5),
            RawCapture("Code", std::nullopt, 5));
  EXPECT_EQ(RawCapture::fromWindow({"Code", std::nullopt, 7}, 5),
            RawCapture("Code", std::nullopt, 5));
  auto c = RawCapture::fromWindow({"Code", std::string("main.cpp"), 7}, 5);
  EXPECT_EQ(c.title, "main.cpp");
  EXPECT_FALSE(c.repo);
}

TEST(Records, CaptureEqualityIsUnicodeEqualityAndCountsWindowId) {
  const std::string composed = "Caf\xC3\xA9";     // é as one scalar
  const std::string decomposed = "Cafe\xCC\x81";  // e + combining acute
  EXPECT_EQ((WindowSignal{composed, decomposed, 1}), (WindowSignal{decomposed, composed, 1}));
  EXPECT_NE((WindowSignal{"App", std::nullopt, 1}), (WindowSignal{"App", std::nullopt, 2}));
  EXPECT_NE((WindowSignal{"App", std::nullopt, 1}), (WindowSignal{"App", std::string(""), 1}));
  EXPECT_EQ(RawCapture("a", composed, 1, decomposed), RawCapture("a", decomposed, 1, composed));
  EXPECT_NE(RawCapture("a", std::nullopt, 1), RawCapture("a", std::nullopt, 1, std::string("r")));

  auto j = RawCapture("a", std::nullopt, 3).toJson();
  EXPECT_FALSE(j.contains("title"));
  EXPECT_EQ(RawCapture::fromJson(nlohmann::json::parse(j.dump())),
            RawCapture("a", std::nullopt, 3));
}

// Records whose texts are not said to compare exactly compare them as Unicode text;
// categories compare exactly.
TEST(Records, RecordTextsCompareCanonicallyUnlessExact) {
  const std::string composed = "Caf\xC3\xA9";
  const std::string decomposed = "Cafe\xCC\x81";
  WorkBlock a;
  a.category = composed;
  a.evidence = {"app:" + composed};
  WorkBlock b = a;
  b.category = decomposed;
  b.evidence = {"app:" + decomposed};
  EXPECT_EQ(a, b);
  b.evidence.emplace_back("x");
  EXPECT_NE(a, b);

  Overview o{1, 2, 1, composed, 1, {{"2024-01-01", 1}}, {{composed, 1, 1}}, {}, composed};
  Overview p = o;
  p.busiestDate = decomposed;
  p.projects[0].name = decomposed;
  p.selected = decomposed;
  EXPECT_EQ(o, p);
  p.selected.reset();
  EXPECT_NE(o, p);

  Invoice i{};
  i.notes = composed;
  Invoice k = i;
  k.notes = decomposed;
  EXPECT_EQ(i, k);

  EXPECT_NE((Category{1, composed, "#000000", "", false, false, 0, false}),
            (Category{1, decomposed, "#000000", "", false, false, 0, false}));
}

TEST(Records, StoredNamesReadExactlyOrFallBack) {
  struct Case {
    std::string text;
    BlockStatus status;
    BlockSource source;
    InvoiceStatus invoice;
    RoundingMode rounding;
  };
  const std::vector<Case> cases = {
      {"", BlockStatus::suggested, BlockSource::cascade, InvoiceStatus::draft,
       RoundingMode::nearest},
      {"approved", BlockStatus::approved, BlockSource::cascade, InvoiceStatus::draft,
       RoundingMode::nearest},
      {"Approved", BlockStatus::suggested, BlockSource::cascade, InvoiceStatus::draft,
       RoundingMode::nearest},
      {"manual", BlockStatus::suggested, BlockSource::manual, InvoiceStatus::draft,
       RoundingMode::nearest},
      {"Manual", BlockStatus::suggested, BlockSource::cascade, InvoiceStatus::draft,
       RoundingMode::nearest},
      {"manual ", BlockStatus::suggested, BlockSource::cascade, InvoiceStatus::draft,
       RoundingMode::nearest},
      {"void", BlockStatus::suggested, BlockSource::cascade, InvoiceStatus::void_,
       RoundingMode::nearest},
      {"Paid", BlockStatus::suggested, BlockSource::cascade, InvoiceStatus::draft,
       RoundingMode::nearest},
      {"up", BlockStatus::suggested, BlockSource::cascade, InvoiceStatus::draft, RoundingMode::up},
      {"Down", BlockStatus::suggested, BlockSource::cascade, InvoiceStatus::draft,
       RoundingMode::nearest},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(blockStatusFromDB(c.text), c.status) << c.text;
    EXPECT_EQ(blockSourceFromDB(c.text), c.source) << c.text;
    EXPECT_EQ(invoiceStatusFromDB(c.text), c.invoice) << c.text;
    EXPECT_EQ(roundingModeFromDB(c.text), c.rounding) << c.text;
  }
  EXPECT_FALSE(blockStatusFromRawValue("Approved"));
  for (auto s : kAllBlockStatuses) EXPECT_EQ(blockStatusFromRawValue(rawValue(s)), s);
  for (auto s : kAllInvoiceStatuses) EXPECT_EQ(invoiceStatusFromDB(rawValue(s)), s);
  EXPECT_EQ(rawValue(InvoiceStatus::void_), "void");
}

TEST(Records, WorkBlockHoursComeFromDuration) {
  WorkBlock b;
  b.startMs = 0;
  b.endMs = 100;
  b.durationMs = 5'400'000;
  EXPECT_DOUBLE_EQ(b.hours(), 1.5);
  b.durationMs = 0;
  EXPECT_DOUBLE_EQ(b.hours(), 0);

  b.evidence = {"repo:x", "app:y"};
  b.status = BlockStatus::invoiced;
  b.amount = 12.5;
  EXPECT_EQ(WorkBlock::fromJson(nlohmann::json::parse(b.toJson().dump())), b);
}

TEST(Records, HintsReadAllFourListsOrNothing) {
  const Hints full{{"Xcode"}, {"acme.com"}, {"parser", "lexer", "parser"}, {"~/src/acme/api"}};
  const auto text = full.toJsonText();
  ASSERT_TRUE(text);
  EXPECT_EQ(Hints::fromJsonText(*text), full);
  EXPECT_EQ(Hints::fromJsonText(*Hints{}.toJsonText()), Hints{});
  EXPECT_EQ(Hints::fromJsonText(
                R"({"repoPaths":["a\/b"],"keywords":[],"domains":[],"appNames":[],"x":1})"),
            (Hints{{}, {}, {}, {"a/b"}}));

  for (const char* bad :
       {"{}", "", "[]", "null", "not json", R"({"appNames":[],"domains":[],"keywords":["k"]})",
        R"({"AppNames":[],"domains":[],"keywords":[],"repoPaths":[]})",
        R"({"appNames":[1],"domains":[],"keywords":[],"repoPaths":[]})",
        R"({"appNames":null,"domains":[],"keywords":[],"repoPaths":[]})"}) {
    EXPECT_FALSE(Hints::fromJsonText(bad)) << bad;
  }

  Project a{1,
            2,
            "P",
            std::nullopt,
            true,
            std::nullopt,
            std::nullopt,
            "USD",
            std::nullopt,
            std::nullopt,
            Hints{{}, {}, {"a", "b"}, {}},
            false};
  Project b = a;
  b.hints.keywords = {"b", "a"};
  EXPECT_NE(a, b);
  EXPECT_EQ(Project::fromJson(nlohmann::json::parse(a.toJson().dump())), a);
}

TEST(Records, ProviderKeyNeverLeavesThroughPrintersOrJson) {
  const std::string key = "sk-secret-1234567890";
  ProviderConfig none{"https://x/v1", std::nullopt, "m", "text", std::nullopt};
  ProviderConfig device{"https://x/v1", std::nullopt, "m", "text", std::string(64, 'a')};
  ProviderConfig cloud{"https://x/v1", key, "m", "synthesis", std::nullopt};
  EXPECT_FALSE(none.canReachProvider());
  EXPECT_FALSE(none.isCloud());
  EXPECT_TRUE(device.canReachProvider());
  EXPECT_FALSE(device.isCloud());
  EXPECT_TRUE(cloud.canReachProvider());
  EXPECT_TRUE(cloud.isCloud());

  std::ostringstream printed;
  printed << cloud;
  EXPECT_EQ(printed.str().find(key), std::string::npos);
  EXPECT_EQ(testing::PrintToString(cloud).find(key), std::string::npos);

  ProviderSettingsUpdate update{std::string("byo_key"), std::nullopt, key};
  EXPECT_EQ(update.toJson().dump().find(key), std::string::npos);
  EXPECT_EQ(testing::PrintToString(update).find(key), std::string::npos);
  auto read = ProviderSettingsUpdate::fromJson(
      nlohmann::json::parse(R"({"mode":"byo_key","byokApiKey":"sk-1"})"));
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->byokApiKey);
  EXPECT_EQ(ProviderSettingsUpdate::fromJson(nlohmann::json::object()), ProviderSettingsUpdate{});

  EXPECT_FALSE((PermissionStatus{true, false}).allGranted());
  EXPECT_TRUE((PermissionStatus{true, true}).allGranted());
}
