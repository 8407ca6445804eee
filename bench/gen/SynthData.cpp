#include "gen/SynthData.h"

#include <array>
#include <random>
#include <string>

#include "domain/Estimate.h"
#include "gen/DomainData.h"

namespace tavro::BenchGen {

namespace {

struct Activity {
  const char* app;
  const char* window;
  const char* repo;
  bool idle;
};

constexpr std::array<Activity, 12> kActivities = {{
    {"Code", "billing.rs - pelmora-api", "pelmora-api", false},
    {"Code", "invoice.ts - web-app", "web-app", false},
    {"Alacritty", "cargo test", "pelmora-api", false},
    {"Firefox", "github.com/acme/web-app/pull/42", "", false},
    {"Firefox", "docs.rs - serde", "", false},
    {"Google Chrome", "YouTube - lofi beats", "", false},
    {"Slack", "#client-acme", "", false},
    {"Thunderbird", "Inbox - invoices", "", false},
    {"LibreOffice Calc", "Q3 forecast.ods", "", false},
    {"Figma", "Landing page v3", "", false},
    {"Slack", "#random", "", true},
    {"Firefox", "news", "", true},
}};

}  // namespace

std::vector<SynthFrame> synthDay(std::size_t count, int64_t startMs, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(kActivities.size()) - 1);
  std::uniform_int_distribution<int> stretch(5, 120);
  std::uniform_int_distribution<int> step(2000, 9000);
  std::vector<std::string> ocr;
  for (uint32_t k = 0; k < 16; ++k) ocr.push_back(Estimate::ocrSnippet(ocrText(1200, seed + k)));

  std::vector<SynthFrame> frames;
  frames.reserve(count);
  int64_t ts = startMs;
  while (frames.size() < count) {
    const Activity& a = kActivities[static_cast<std::size_t>(pick(rng))];
    const int len = stretch(rng);
    for (int k = 0; k < len && frames.size() < count; ++k) {
      SynthFrame f;
      f.ts = ts;
      f.signals = std::string("app=\"") + a.app + "\" window=\"" + a.window + "\" repo=\"" +
                  a.repo + "\" idle=\"" + (a.idle ? "240s" : "3s") + "\"";
      f.category = a.idle ? "idle" : "work";
      f.description = std::string(a.window);
      f.ocr = ocr[(frames.size() / 7) % ocr.size()];
      f.content = k % 3 == 0 ? std::string("Drafting the reply about the ") + a.window : "";
      frames.push_back(std::move(f));
      ts += step(rng);
    }
  }
  return frames;
}

std::vector<CatDesc> synthCategories() {
  return {{"Client work", "Billable work delivered for a client.", true, false},
          {"Internal", "Your own business: product, ops, planning, learning.", false, false},
          {"Admin", "Invoicing, email triage, scheduling, expenses.", false, false},
          {"Comms", "Calls, chat, and email that are part of a client engagement.", true, false},
          {"Break", "Idle, away, lunch, or personal time.", false, true}};
}

std::vector<ActivityRule> synthRules() {
  std::vector<ActivityRule> rules = {{"youtube", "Break", false, RuleSource::prior},
                                     {"netflix", "Break", false, RuleSource::prior},
                                     {"twitch", "Break", false, RuleSource::prior},
                                     {"reddit", "Break", false, RuleSource::prior},
                                     {"spotify", "Break", false, RuleSource::prior},
                                     {"thunderbird", "Admin", false, RuleSource::user},
                                     {"#client-acme", "Comms", true, RuleSource::user},
                                     {"forecast", "Internal", false, RuleSource::user}};
  for (int k = 0; k < 20; ++k) {
    rules.push_back({"taught-term-" + std::to_string(k), "Client work", true, RuleSource::user});
  }
  return rules;
}

std::vector<ProjDesc> synthProjects() {
  std::vector<ProjDesc> projects = {{"Pelmora", "pelmora-api, pelmora, billing"},
                                    {"Acme web", "web-app, acme"},
                                    {"Landing", "landing page"}};
  for (int k = 0; k < 9; ++k) {
    projects.push_back({"Project " + std::to_string(k),
                        "proj-" + std::to_string(k) + ", client" + std::to_string(k)});
  }
  return projects;
}

}  // namespace tavro::BenchGen
