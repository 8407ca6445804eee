/*
 * Tests the prompt logic for attributing activities to projects. The user message lists projects
 * by id, then numbered activities with repo tags and an optional intent, with email addresses
 * redacted. An activity's label prefers the segment's project, then the window, then the app. A
 * reply is read into a map from zero-based activity index to a listed project id.
 */
#include "core/AttributionPrompt.h"

#include <gtest/gtest.h>

using namespace tavro;

namespace {

// The client is fixed at 1; an absent description prints as empty after " - ".
Project project(int64_t id, std::string name, std::optional<std::string> description) {
  Project p;
  p.id = id;
  p.clientId = 1;
  p.name = std::move(name);
  p.description = std::move(description);
  return p;
}

}  // namespace

TEST(AttributionPrompt, UserMessageListsProjectsActivitiesAndIntent) {
  const std::vector<Project> projects = {project(4, "Acme site", "Marketing pages"),
                                         project(9, "Pelmora", std::nullopt)};
  const std::vector<AttributionPrompt::Activity> activities = {
      {"billing.rs - pelmora-api", "pelmora-api"}, {"mail to ann@example.com", std::nullopt}};
  // Activities are numbered from 1; a repo appends [repo:...], and an email address becomes
  // [redacted].
  EXPECT_EQ(AttributionPrompt::userMessage(projects, activities, std::nullopt),
            "Projects:\n4: Acme site - Marketing pages\n9: Pelmora - "
            "\n\nActivities:\n1: billing.rs - pelmora-api [repo:pelmora-api]\n"
            "2: mail to [redacted]");
  // A whitespace-only intent is left out, and with no activities only the heading remains.
  EXPECT_EQ(AttributionPrompt::userMessage(projects, {}, std::string("  \n\t")),
            "Projects:\n4: Acme site - Marketing pages\n9: Pelmora - \n\nActivities:\n");
  // The intent is kept verbatim, leading space included, but is redacted.
  EXPECT_EQ(
      AttributionPrompt::userMessage({}, activities, std::string(" invoices for ann@example.com")),
      "Projects:\n\n\nActivities:\n1: billing.rs - pelmora-api [repo:pelmora-api]\n"
      "2: mail to [redacted]\n\nToday's intent:  invoices for [redacted]");
}

TEST(AttributionPrompt, ActivityLabelPrefersProjectThenWindowThenApp) {
  SessionSegment seg;
  const SegmentRep rep{"Code", std::string("main.rs"), std::string("api")};
  // Without a segment project, the window title is the label and the repo is carried over.
  EXPECT_EQ(AttributionPrompt::activityOf(seg, rep).label, "main.rs");
  EXPECT_EQ(AttributionPrompt::activityOf(seg, rep).repo, "api");
  EXPECT_EQ(AttributionPrompt::activityOf(seg, {"Code", std::nullopt, std::nullopt}).label, "Code");
  seg.project = "Pelmora";
  EXPECT_EQ(AttributionPrompt::activityOf(seg, rep).label, "Pelmora");
}

TEST(AttributionPrompt, ReplyReading) {
  struct Case {
    std::string reply;
    std::map<std::size_t, int64_t> expected;
  };
  const std::vector<Case> cases = {
      {"1: 4\n2: 9\n3: none", {{0, 4}, {1, 9}}},
      {"Sure! Here you go:\n\nActivity 2: project 9 (Pelmora)\n", {{1, 9}}},
      {"1: 4\n1: 9", {{0, 9}}},                     // the later line wins
      {"1: 7\n2: 4", {{1, 4}}},                     // 7 is not listed (archived or invented)
      {"0: 4\n4: 4\n99999999999999999999: 4", {}},  // out of range or unreadable
      {"1 4\n: 4\n2:\n", {}},                       // no colon, no number, no id
      {"3: 4\r\n2: 9\r\n", {{2, 4}, {1, 9}}},
  };
  for (const Case& c : cases) {
    // Three activities and ids 4 and 9 allowed; reply numbers count from 1, so "2: 9" becomes {1,
    // 9}. Leading text and CRLF endings are tolerated.
    EXPECT_EQ(AttributionPrompt::readReply(c.reply, 3, {4, 9}), c.expected) << c.reply;
  }
}
