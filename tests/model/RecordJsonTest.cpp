#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/Category.h"
#include "model/Client.h"
#include "model/Invoice.h"
#include "model/LiveNarrative.h"
#include "model/NetworkLogEntry.h"
#include "model/Overview.h"
#include "model/PermissionStatus.h"
#include "model/Project.h"
#include "model/ProviderSettingsUpdate.h"
#include "model/ProviderSettingsView.h"
#include "model/Rate.h"
#include "model/RawCapture.h"
#include "model/Recap.h"
#include "model/Resolved.h"
#include "model/SegmentEvidence.h"
#include "model/SessionSummary.h"
#include "model/Task.h"
#include "model/WindowSignal.h"
#include "model/WorkBlock.h"

using namespace tavro;
using nlohmann::json;

namespace {

// Every field set, optionals included, with texts that need escaping.
WorkBlock fullBlock() {
  WorkBlock b;
  b.id = 7;
  b.projectId = 3;
  b.taskId = 4;
  b.startMs = 1000;
  b.endMs = 2000;
  b.durationMs = 900;
  b.summary = "Caf\xC3\xA9 \"API\" / docs";
  b.category = "Client work";
  b.evidence = {"repo:web-app", "app:Code"};
  b.billable = true;
  b.rateSnapshot = 120.5;
  b.costSnapshot = 0.1;
  b.currency = "EUR";
  b.amount = 30.125;
  b.confidence = 0.75;
  b.status = BlockStatus::invoiced;
  b.source = BlockSource::manual;
  b.locked = true;
  b.invoiceId = 9;
  return b;
}

Project fullProject() {
  return {1,
          2,
          "P\xC3\xA9",
          std::string("d"),
          true,
          100.0,
          50.0,
          "USD",
          10.5,
          1e6,
          Hints{{"Code"}, {"acme.com"}, {"k", "k"}, {"~/src/a/b"}},
          true};
}

}  // namespace

// The JSON texts of the records are fixed byte for byte: key order, absent optionals left
// out, numbers and escapes as written here. Each text also reads back as the same record.
TEST(RecordJson, TextsAreFixedAndReadBack) {
  struct Case {
    const char* name;
    std::string text;
    std::function<bool(const json&)> readsBack;
    const char* expected;
  };
  auto dump = [](const auto& record) { return *JsonFields::dump(record.toJson()); };
  auto same = [](const auto& record) {
    using R = std::decay_t<decltype(record)>;
    return [record](const json& j) { return R::fromJson(j) == record; };
  };
  const WorkBlock block = fullBlock();
  const WorkBlock bare;
  const Project project = fullProject();
  const Client client{5, "Acme", 95.0, "USD", 15, RoundingMode::up, false};
  const Category category{std::nullopt, "Break", "#5e6ad2", "Idle, away", false, true, 4, false};
  const Task task{std::nullopt, 2, "Parser", false};
  const Invoice invoice{1,    "INV-0001", 5,   100, 200,          InvoiceStatus::void_,
                        12.5, "USD",      300, 400, std::nullopt, std::string("net 30")};
  const Rate rate{std::nullopt, RateScope::workspace, std::nullopt, 80.0, std::nullopt, "USD", 0};
  const NetworkLogEntry entry{5, "synthesis", "api.example.com", "/v1/chat", 200, 12, 300, 400};
  const ProviderSettingsUpdate update{std::string("byo_key"), std::nullopt, std::string("sk-1")};
  const ProviderSettingsView view{"proxy", std::string("https://x/v1"), true};
  const PermissionStatus permissions{true, false};
  const RawCapture capture("Code", std::string("main.cpp"), 5, std::string("tavro"));
  const WindowSignal signal{"Code", std::nullopt, 77};
  const Overview overview{60000,
                          1000,
                          1,
                          std::string("2024-05-01"),
                          60000,
                          {{"2024-05-01", 60000}},
                          {{"tavro", 60000, 1}},
                          {{"Code", 500, 0}},
                          std::nullopt};
  const Recap recap{{"Shipped"}, std::string("Test it")};
  const Resolved resolved{std::nullopt, 20.0, "GBP"};
  const LiveNarrative narrative{"Reviewing the parser", 1700, "gpt-x"};
  const SegmentEvidence evidence{"AI", true, {{3, "10:02", "Code \u2014 main.cpp", "int main"}}};
  SessionSummary summary;
  summary.fromMs = 1;
  summary.toMs = 2;
  summary.totalMs = 1;
  summary.narrative = "n";
  summary.categories = {{"Client work", 1}};
  summary.segments = {{1, 2, 1, "Client work", true, "t", "d", std::string("p"), true}};
  summary.model = "local";
  summary.error = "e";
  summary.errorCode = "c";

  const std::vector<Case> cases = {
      {"WorkBlock", dump(block), same(block),
       R"({"id":7,"projectId":3,"taskId":4,"startMs":1000,"endMs":2000,"durationMs":900,)"
       R"("summary":"Café \"API\" / docs","category":"Client work",)"
       R"("evidence":["repo:web-app","app:Code"],"billable":true,"rateSnapshot":120.5,)"
       R"("costSnapshot":0.1,"currency":"EUR","amount":30.125,"confidence":0.75,)"
       R"("status":"invoiced","source":"manual","locked":true,"invoiceId":9})"},
      {"WorkBlock bare", dump(bare), same(bare),
       R"({"startMs":0,"endMs":0,"durationMs":0,"summary":"","evidence":[],"billable":false,)"
       R"("confidence":0.0,"status":"suggested","source":"cascade","locked":false})"},
      {"Project", dump(project), same(project),
       R"({"id":1,"clientId":2,"name":"Pé","description":"d","billable":true,)"
       R"("hourlyRate":100.0,"costRate":50.0,"currency":"USD","budgetHours":10.5,)"
       R"("fixedFee":1000000.0,"hints":{"appNames":["Code"],"domains":["acme.com"],)"
       R"("keywords":["k","k"],"repoPaths":["~/src/a/b"]},"archived":true})"},
      {"Client", dump(client), same(client),
       R"({"id":5,"name":"Acme","defaultRate":95.0,"currency":"USD",)"
       R"("roundingIncrementMin":15,"roundingMode":"up","archived":false})"},
      {"Category", dump(category), same(category),
       R"({"name":"Break","color":"#5e6ad2","details":"Idle, away","billableDefault":false,)"
       R"("isIdle":true,"ordering":4,"archived":false})"},
      {"Task", dump(task), same(task), R"({"projectId":2,"name":"Parser","archived":false})"},
      {"Invoice", dump(invoice), same(invoice),
       R"({"id":1,"number":"INV-0001","clientId":5,"periodFrom":100,"periodTo":200,)"
       R"("status":"void","subtotal":12.5,"currency":"USD","createdMs":300,"sentMs":400,)"
       R"("notes":"net 30"})"},
      {"Rate", dump(rate), same(rate),
       R"({"scope":"workspace","billableRate":80.0,"currency":"USD","validFrom":0})"},
      {"NetworkLogEntry", dump(entry), same(entry),
       R"({"tsMs":5,"feature":"synthesis","host":"api.example.com","path":"/v1/chat",)"
       R"("status":200,"latencyMs":12,"reqBytes":300,"respBytes":400})"},
      {"ProviderSettingsUpdate", dump(update),
       [](const json& j) {
         return ProviderSettingsUpdate::fromJson(j) ==
                ProviderSettingsUpdate{std::string("byo_key"), std::nullopt, std::nullopt};
       },
       R"({"mode":"byo_key"})"},
      {"ProviderSettingsUpdate empty", dump(ProviderSettingsUpdate{}),
       same(ProviderSettingsUpdate{}), "{}"},
      {"ProviderSettingsView", dump(view), same(view),
       R"({"mode":"proxy","byokBaseUrl":"https://x/v1","hasKey":true})"},
      {"PermissionStatus", dump(permissions), same(permissions),
       R"({"accessibility":true,"screenRecording":false})"},
      {"RawCapture", dump(capture), same(capture),
       R"({"app":"Code","title":"main.cpp","ts":5,"repo":"tavro"})"},
      {"WindowSignal", dump(signal), same(signal), R"({"appName":"Code","windowId":77})"},
      {"Overview", dump(overview), same(overview),
       R"({"totalActiveMs":60000,"idleMs":1000,"activeDays":1,"busiestDate":"2024-05-01",)"
       R"("busiestMs":60000,"calendar":[{"date":"2024-05-01","activeMs":60000}],)"
       R"("projects":[{"name":"tavro","activeMs":60000,"days":1}],)"
       R"("apps":[{"name":"Code","activeMs":500,"days":0}]})"},
      {"Recap", dump(recap), same(recap), R"({"done":["Shipped"],"next":"Test it"})"},
      {"Resolved", dump(resolved), same(resolved), R"({"costRate":20.0,"currency":"GBP"})"},
      {"LiveNarrative", dump(narrative), same(narrative),
       R"({"text":"Reviewing the parser","atMs":1700,"model":"gpt-x"})"},
      {"SegmentEvidence", dump(evidence), same(evidence),
       R"({"decider":"AI","review":true,)"
       R"("frames":[{"id":3,"time":"10:02","window":"Code — main.cpp","ocr":"int main"}]})"},
      {"SessionSummary", summary.toJsonText(), same(summary),
       R"({"fromMs":1,"toMs":2,"totalMs":1,"narrative":"n",)"
       R"("categories":[{"category":"Client work","ms":1}],)"
       R"("segments":[{"startMs":1,"endMs":2,"ms":1,"category":"Client work","billable":true,)"
       R"("title":"t","detail":"d","project":"p","needsReview":true}],"pending":0,)"
       R"("degraded":false,"model":"local","error":"e","errorCode":"c"})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.text, c.expected) << c.name;
    EXPECT_TRUE(c.readsBack(json::parse(c.text))) << c.name;
  }
}

// Single changes to valid texts of records with enumerations, nested records and
// optionals: readers check types, names and integer ranges themselves.
TEST(RecordJson, ReadersAreStrictAboutEveryKindOfField) {
  const json block = json::parse(*JsonFields::dump(fullBlock().toJson()));
  const json project = json::parse(*JsonFields::dump(fullProject().toJson()));
  struct Case {
    const char* name;
    const json* base;
    std::function<void(json&)> change;
    bool readable;
  };
  const std::vector<Case> cases = {
      {"optional id null", &block, [](json& j) { j["id"] = nullptr; }, true},
      {"optional id missing", &block, [](json& j) { j.erase("id"); }, true},
      {"optional id as text", &block, [](json& j) { j["id"] = "7"; }, false},
      {"optional id as 7.0", &block, [](json& j) { j["id"] = 7.0; }, false},
      {"startMs at int64 max", &block, [](json& j) { j["startMs"] = INT64_MAX; }, true},
      {"startMs above int64", &block,
       [](json& j) { j["startMs"] = static_cast<uint64_t>(INT64_MAX) + 1; }, false},
      {"confidence as integer", &block, [](json& j) { j["confidence"] = 1; }, true},
      {"confidence as text", &block, [](json& j) { j["confidence"] = "1"; }, false},
      {"rate null", &block, [](json& j) { j["rateSnapshot"] = nullptr; }, true},
      {"rate as bool", &block, [](json& j) { j["rateSnapshot"] = true; }, false},
      {"status in capitals", &block, [](json& j) { j["status"] = "Invoiced"; }, false},
      {"status unknown", &block, [](json& j) { j["status"] = "done"; }, false},
      {"status as number", &block, [](json& j) { j["status"] = 1; }, false},
      {"status missing", &block, [](json& j) { j.erase("status"); }, false},
      {"source null", &block, [](json& j) { j["source"] = nullptr; }, false},
      {"evidence with a number", &block, [](json& j) { j["evidence"].push_back(1); }, false},
      {"evidence null", &block, [](json& j) { j["evidence"] = nullptr; }, false},
      {"locked as 1", &block, [](json& j) { j["locked"] = 1; }, false},
      {"hints missing", &project, [](json& j) { j.erase("hints"); }, false},
      {"hints list missing", &project, [](json& j) { j["hints"].erase("domains"); }, false},
      {"hints as text", &project, [](json& j) { j["hints"] = "{}"; }, false},
      {"description null", &project, [](json& j) { j["description"] = nullptr; }, true},
      {"clientId as -1.5", &project, [](json& j) { j["clientId"] = -1.5; }, false},
  };
  for (const Case& c : cases) {
    json j = *c.base;
    c.change(j);
    const bool read =
        c.base == &block ? WorkBlock::fromJson(j).has_value() : Project::fromJson(j).has_value();
    EXPECT_EQ(read, c.readable) << c.name;
  }
  EXPECT_FALSE(WorkBlock::fromJson(json::array()));
  EXPECT_FALSE(ProviderSettingsUpdate::fromJson(json::array()));
}
