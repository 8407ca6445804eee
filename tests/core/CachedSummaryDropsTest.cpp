// Which changes drop the cached summaries: those of projects, whose names, hints and
// presence enter every summary, and of the labelling rules, and no others. A summary cached
// before a dropping change is computed afresh at once, in this run and not only after a
// restart.
#include <gtest/gtest.h>

#include <functional>

#include "support/CoreWorld.h"

using namespace tavro;
using namespace tavro::test;

namespace {

class SummaryDrops : public CoreWorld {};

}  // namespace

TEST_F(SummaryDrops, ProjectChangesAndNoOthersDropTheCachedSummaries) {
  auto core = makeCore();
  frames(core->store(), tenAm - 10 * kMinute, 3, "Code", "main.rs");
  const int64_t client = core->createClient({.name = "Acme", .currency = "EUR"});
  ASSERT_GT(client, 0);
  Project project{.clientId = client, .name = "Site", .billable = true, .currency = "EUR"};
  project.id = core->createProject(project);
  Project other{.clientId = client, .name = "Shop", .billable = true, .currency = "EUR"};
  other.id = core->createProject(other);
  ASSERT_GT(*project.id, 0);
  ASSERT_GT(*other.id, 0);

  struct Case {
    const char* change;
    std::function<bool()> run;
    bool drops;
  };
  Project renamed = project;
  renamed.name = "Landing site";
  RuleStore& rules = core->store().rules();
  rules.upsertSuggestion("figma", SuggestionKind::app, 12 * kMinute, "Logo", tenAm);
  rules.upsertSuggestion("zoom", SuggestionKind::app, 20 * kMinute, "Call", tenAm);
  const auto question = [&](const std::string& subject) {
    for (const Suggestion& s : rules.pendingSuggestions(20)) {
      if (s.subject == subject) return s;
    }
    return Suggestion{};
  };
  const std::vector<Case> cases = {
      {"create a client",
       [&] { return core->createClient({.name = "Beta", .currency = "EUR"}) > 0; }, false},
      {"create a project",
       [&] {
         return core->createProject({.clientId = client, .name = "New", .currency = "EUR"}) > 0;
       },
       false},
      {"edit a client",
       [&] { return core->updateClient({.id = client, .name = "Acme Inc", .currency = "EUR"}); },
       false},
      {"rename a project", [&] { return core->updateProject(renamed); }, true},
      {"change a project's hints",
       [&] {
         return core->updateProjectHints(*project.id, Hints{{}, {}, {"landing"}, {}});
       },
       true},
      {"archive a project", [&] { return core->archiveProject(*other.id); }, true},
      {"dismiss a question",
       [&] {
         core->dismissSuggestion(question("zoom"));
         return true;
       },
       false},
      {"answer a question",
       [&] { return core->answerSuggestion(question("figma"), "Design", true); }, true},
      {"forget a rule", [&] { return core->forgetRule("figma"); }, true},
      {"reclassify a segment",
       [&] {
         SessionSegment segment;
         segment.startMs = tenAm - 10 * kMinute;
         segment.endMs = tenAm;
         return core->reclassifySegment(segment, "Writing");
       },
       true},
      {"archive a client", [&] { return core->archiveClient(client); }, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Whatever is cached now: the summary the next call serves unless the change drops it.
    const std::string cached = core->synthesizeCached(dayStart, tenAm).narrative;
    ASSERT_EQ(core->synthesizeCached(dayStart, tenAm).narrative, cached);
    ASSERT_TRUE(c.run()) << c.change;
    const std::string fresh = "Summary " + std::to_string(++n) + ".";
    summaryAnswer = summaryReply(fresh, {{0, 2, "Coding", "Work"}});
    EXPECT_EQ(core->synthesizeCached(dayStart, tenAm).narrative, c.drops ? fresh : cached)
        << c.change;
  }
}
