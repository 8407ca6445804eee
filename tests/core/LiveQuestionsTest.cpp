// The panel's questions as the live loop keeps them while recording.
#include <gtest/gtest.h>

#include "support/CoreWorld.h"

using namespace tavro;
using namespace tavro::test;

namespace {

class LiveQuestions : public CoreWorld {
 protected:
  void SetUp() override { core = makeCore(true); }
  void TearDown() override { core.reset(); }

  std::vector<std::string> asked() {
    std::vector<std::string> out;
    for (const Suggestion& s : core->state().pendingSuggestions) out.push_back(s.subject);
    return out;
  }
  void tick() {
    ASSERT_TRUE(sleeper->pass(5000));
    main.runPending();
  }

  std::unique_ptr<AppCore> core;
};

}  // namespace

// While recording, each live tick brings the panel's questions up to date with the store:
// one filed by a summary elsewhere (the Record page's, attribution's) appears, one answered
// elsewhere goes. Not recording, the loop leaves them as they were.
TEST_F(LiveQuestions, EveryLiveTickRefreshesThePendingQuestions) {
  RuleStore& rules = core->store().rules();
  core->startRecording();
  rules.upsertSuggestion("figma", SuggestionKind::app, 12 * kMinute, "Logo", tenAm);
  tick();
  EXPECT_EQ(asked(), std::vector<std::string>{"figma"});

  rules.upsertSuggestion("notion", SuggestionKind::app, 20 * kMinute, "Plan", tenAm);
  const int64_t figma = rules.pendingSuggestions(20).at(1).id;
  rules.setSuggestionStatus(figma, SuggestionStatus::answered, tenAm);
  tick();
  EXPECT_EQ(asked(), std::vector<std::string>{"notion"});

  // The wait under way when recording stops is the loop's last until it starts again.
  core->stopRecording();
  rules.upsertSuggestion("zoom", SuggestionKind::app, 30 * kMinute, "Call", tenAm);
  ASSERT_TRUE(sleeper->release(5000));
  main.runPending();
  EXPECT_FALSE(sleeper->awaitWaiting(5000, std::chrono::milliseconds(100)));
  EXPECT_EQ(asked(), std::vector<std::string>{"notion"});
}
