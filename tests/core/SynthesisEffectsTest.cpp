// What computing a summary does besides the summary: the labelling questions it files, the
// diagnostics event of a degraded one, and the project hints the model is shown.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "support/CoreWorld.h"
#include "synthesis/Diagnostics.h"

using namespace tavro;
using namespace tavro::test;

namespace {

class SynthesisEffects : public CoreWorld {
 protected:
  void TearDown() override { core.reset(); }
  std::unique_ptr<AppCore> core = makeCore();
};

}  // namespace

// A subject no rule covers becomes a question once it holds 10 minutes of the span, not
// before.
TEST_F(SynthesisEffects, ASubjectBecomesAQuestionAtTenMinutes) {
  struct Case {
    int minutes;
    bool asked;
  };
  for (const Case c : {Case{9, false}, Case{10, true}}) {
    const std::string app = "Pelican" + std::to_string(c.minutes);
    const std::string subject = "pelican" + std::to_string(c.minutes);
    const int64_t from = dayStart + int64_t{c.minutes} * 60 * kMinute;
    frames(core->store(), from, c.minutes, app, "Sketch");
    frame(core->store(), from + c.minutes * kMinute, "Terminal", "shell");
    core->synthesizeCached(from, from + int64_t{2} * 60 * kMinute);
    EXPECT_EQ(query("SELECT total_ms FROM activity_suggestion WHERE subject='" + subject + "'"),
              c.asked ? std::vector<std::string>{std::to_string(c.minutes * kMinute)}
                      : std::vector<std::string>{})
        << c.minutes << " minutes";
  }
}

// With consent, a summary that fell back because the model failed is reported with its
// code; one that fell back because the user is offline is not.
TEST_F(SynthesisEffects, ADegradedSummaryIsReportedUnlessOffline) {
  core->setDiagnosticsConsent(true);
  // The consent reaches the diagnostics queue from the core's store thread.
  core->drainBackgroundWork();
  frames(core->store(), tenAm - 30 * kMinute, 3, "Code", "main.rs");
  const auto events = [&] {
    core->diagnostics().waitForPasses();
    std::ifstream in(core->diagnostics().queuePath());
    std::vector<nlohmann::json> out;
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  };
  core->setOffline(true);
  EXPECT_EQ(core->synthesizeCached(dayStart, tenAm).errorCode, "offline");
  EXPECT_TRUE(events().empty());

  core->setOffline(false);
  failStatus = 500;
  frame(core->store(), tenAm - kMinute, "Code", "main.rs");
  const SessionSummary failed = core->synthesizeCached(dayStart, tenAm);
  ASSERT_TRUE(failed.degraded);
  ASSERT_TRUE(failed.errorCode);
  const auto queued = events();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0]["reportType"], "synthesis_degraded");
  EXPECT_EQ(queued[0]["reason"], *failed.errorCode);
  EXPECT_EQ(queued[0]["detail"], nlohmann::json({{"model", "test/summary"}, {"frames", "4"}}));
}

// The model sees a project's repository and keyword hints, in that order; its application
// and domain hints stay out of the prompt.
TEST_F(SynthesisEffects, ThePromptNamesRepositoryAndKeywordHintsOnly) {
  const int64_t client = core->createClient({.name = "Acme", .currency = "EUR"});
  ASSERT_GT(core->createProject(
                {.clientId = client,
                 .name = "Pelmora",
                 .currency = "EUR",
                 .hints = Hints{{"Figma"}, {"pelmora.io"}, {"invoices"}, {"src/pelmora-api"}}}),
            0);
  frames(core->store(), tenAm - 30 * kMinute, 3, "Code", "main.rs");
  core->synthesizeCached(dayStart, tenAm);
  ASSERT_FALSE(chat.bodies().empty());
  const std::string system = chat.bodies().front()["messages"][0]["content"];
  EXPECT_NE(system.find("src/pelmora-api, invoices"), std::string::npos) << system;
  EXPECT_EQ(system.find("pelmora.io"), std::string::npos) << system;
  EXPECT_EQ(system.find("Figma"), std::string::npos) << system;
}
