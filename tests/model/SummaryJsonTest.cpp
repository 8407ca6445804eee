#include <gtest/gtest.h>

#include <string>

#include "model/Recap.h"
#include "model/SessionSummary.h"

using namespace tavro;

namespace {

SessionSummary sample() {
  SessionSummary s;
  s.fromMs = 1000;
  s.toMs = 9000;
  s.totalMs = 7000;
  s.narrative = "Worked on the parser — then \"tests\" / docs. Été.";
  s.categories = {{"Client work", 5000}, {"Break", 2000}};
  s.segments = {
      {1000, 6000, 5000, "Client work", true, "Parser", "tokens", std::string("Acme"), false},
      {6000, 9000, 2000, "Break", false, "Away", "", std::nullopt, true},
  };
  s.pending = 2;
  s.model = "gpt-x";
  return s;
}

}  // namespace

TEST(SummaryJson, EmptySummaryWritesTheStoredShapeAndReadsBack) {
  const auto empty = SessionSummary::empty(1000, 2000, 3);
  const auto j = nlohmann::json::parse(empty.toJsonText());
  EXPECT_EQ(j, nlohmann::json::parse(R"({"fromMs":1000,"toMs":2000,"totalMs":0,
      "narrative":"No described activity in this range yet.","categories":[],"segments":[],
      "pending":3,"degraded":false,"model":""})"));
  EXPECT_EQ(SessionSummary::fromJsonText(empty.toJsonText()), empty);
}

TEST(SummaryJson, RoundTripKeepsEveryFieldAndLeavesOutAbsentOptionals) {
  auto s = sample();
  const std::string text = s.toJsonText();
  EXPECT_EQ(SessionSummary::fromJsonText(text), s);
  EXPECT_EQ(text.find("\"error"), std::string::npos);
  const auto j = nlohmann::json::parse(text);
  EXPECT_FALSE(j["segments"][1].contains("project"));
  EXPECT_TRUE(j["segments"][1]["needsReview"].get<bool>());

  s.degraded = true;
  s.error = "The model could not be reached.";
  s.errorCode = "network";
  EXPECT_EQ(SessionSummary::fromJsonText(s.toJsonText()), s);
}

TEST(SummaryJson, InvalidUtf8IsWrittenAsReplacementCharacter) {
  auto s = sample();
  s.narrative = "bad \xC3 byte";
  auto back = SessionSummary::fromJsonText(s.toJsonText());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->narrative, "bad \xEF\xBF\xBD byte");
}

// One valid stored text, then single changes to it: which are still readable.
TEST(SummaryJson, ReadingIsStrictAndAllOrNothing) {
  const auto base = nlohmann::json::parse(sample().toJsonText());
  struct Case {
    const char* name;
    std::function<void(nlohmann::json&)> change;
    bool readable;
  };
  const std::vector<Case> cases = {
      {"unchanged", [](nlohmann::json&) {}, true},
      {"extra key",
       [](nlohmann::json& j) {
         j["surprise"] = {1, 2};
       },
       true},
      {"error null", [](nlohmann::json& j) { j["error"] = nullptr; }, true},
      {"errorCode null", [](nlohmann::json& j) { j["errorCode"] = nullptr; }, true},
      {"segment needsReview missing",
       [](nlohmann::json& j) { j["segments"][1].erase("needsReview"); }, true},
      {"segment needsReview null",
       [](nlohmann::json& j) { j["segments"][1]["needsReview"] = nullptr; }, true},
      {"segment project null", [](nlohmann::json& j) { j["segments"][0]["project"] = nullptr; },
       true},
      {"pending missing", [](nlohmann::json& j) { j.erase("pending"); }, false},
      {"pending null", [](nlohmann::json& j) { j["pending"] = nullptr; }, false},
      {"degraded as 0", [](nlohmann::json& j) { j["degraded"] = 0; }, false},
      {"fromMs as 2.0", [](nlohmann::json& j) { j["fromMs"] = 2.0; }, false},
      {"toMs as text", [](nlohmann::json& j) { j["toMs"] = "9000"; }, false},
      {"totalMs above int64", [](nlohmann::json& j) { j["totalMs"] = 18446744073709551615ULL; },
       false},
      {"narrative as number", [](nlohmann::json& j) { j["narrative"] = 5; }, false},
      {"error as number", [](nlohmann::json& j) { j["error"] = 1; }, false},
      {"segment without detail", [](nlohmann::json& j) { j["segments"][0].erase("detail"); },
       false},
      {"segment needsReview as 1", [](nlohmann::json& j) { j["segments"][0]["needsReview"] = 1; },
       false},
      {"segment billable as 1", [](nlohmann::json& j) { j["segments"][0]["billable"] = 1; }, false},
      {"category ms as text", [](nlohmann::json& j) { j["categories"][1]["ms"] = "2000"; }, false},
      {"segments not an array", [](nlohmann::json& j) { j["segments"] = nlohmann::json::object(); },
       false},
      {"segment not an object", [](nlohmann::json& j) { j["segments"][0] = "x"; }, false},
  };
  for (const auto& c : cases) {
    auto j = base;
    c.change(j);
    auto read = SessionSummary::fromJsonText(j.dump());
    EXPECT_EQ(read.has_value(), c.readable) << c.name;
    if (read && std::string(c.name) == "segment needsReview missing") {
      EXPECT_FALSE(read->segments[1].needsReview);
    }
  }
  for (const char* text : {"", "[]", "null", "{", "\"text\"", "{}"}) {
    EXPECT_FALSE(SessionSummary::fromJsonText(text)) << text;
  }
}

TEST(SummaryJson, EqualityCountsEveryField) {
  auto a = sample();
  auto b = a;
  b.segments[0].needsReview = true;
  EXPECT_NE(a, b);
  b = a;
  b.segments[1].project = "";
  EXPECT_NE(a, b);
}

TEST(SummaryJson, RecapReadsOptionalNextAndRejectsNonStrings) {
  Recap r{{"Shipped the parser", "Reviewed PR"}, std::nullopt};
  EXPECT_EQ(Recap::fromJson(nlohmann::json::parse(r.toJson().dump())), r);
  EXPECT_EQ(Recap::fromJson(nlohmann::json::parse(R"({"done":[],"next":null})")), Recap{});
  EXPECT_FALSE(Recap::fromJson(nlohmann::json::parse(R"({"done":["a",1]})")));
  EXPECT_FALSE(Recap::fromJson(nlohmann::json::parse(R"({"next":"x"})")));
}
