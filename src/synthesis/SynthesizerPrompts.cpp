/*
 * Assembles the two texts a model summary sends and the schema its reply must match. buildSystem
 * concatenates fixed instruction blocks in a fixed order, interleaving the input's categories, the
 * profile, the rules the user taught, known projects and earlier segments, with the last three
 * lists capped in count. buildUserPrompt turns each frame into one line of index, dwell in
 * seconds, trimmed signals and the best available screen text, using frameDwell over the span. The
 * schema is parsed from a raw string once and shared, and the recap prompt is a separate fixed
 * text used by the recap code.
 */
#include "synthesis/SynthesizerPrompts.h"

#include <fmt/format.h>

#include "synthesis/SynthesizerHelpers.h"
#include "synthesis/SynthesizerText.h"
#include "text/Unicode.h"

namespace tavro::Synthesizer {

namespace {

// Caps on how many taught rules, projects and earlier segments go into the prompt; entries past
// the cap are left out, and the earliest in input order are the ones kept.
constexpr std::size_t kMaxUserRules = 30;
constexpr std::size_t kMaxProjects = 24;
constexpr std::size_t kMaxPrevious = 12;

constexpr std::string_view kIntro =
    "You are a meticulous time-tracking analyst building a consultant's billable work "
    "journal. You receive a chronological list of activity frames from one work "
    "session. Each line is:\n"
    "`INDEX | DWELLs | signals | screen text`\n"
    "— signals are programmatic captures (app, window title, code repo, idle time); "
    "screen text is the focused field's content (what they're writing/reading) plus "
    "OCR of the screen, and may be noisy. Infer intent from both; when the content "
    "shows WHAT was written or read, reflect that specifically.\n"
    "\n"
    "CATEGORIES — assign each segment exactly one, by name:\n";

constexpr std::string_view kJudging =
    "Pick the closest. JUDGE WORK vs PERSONAL by whether the activity produces client "
    "or business value, NOT by the app or website: a spreadsheet, slide deck, legal "
    "document, design file, CRM, code, or client call are all work regardless of "
    "field. Entertainment — video, streaming, music, games, social media, sports, "
    "shopping, personal reading — is a personal (non-billable) category even when "
    "actively engaged. Use an idle/break category ONLY for genuinely idle/away time.\n"
    "\n";

constexpr std::string_view kProfileHead = "ABOUT THE USER — they are ";

constexpr std::string_view kProfileTail =
    ". Classify RELATIVE to this: reading, researching, or browsing content directly "
    "relevant to their profession or a client engagement is WORK (professional "
    "forums, industry references, domain galleries) even on a general-purpose site. "
    "Generic entertainment unrelated to their work — video, streaming, games, sports, "
    "social feeds, shopping — stays Personal.\n"
    "\n";

// Starts with a newline, as the projects and continuity headings do, to set the section apart from
// the text before it; each of these lists is written with no final newline and closed by one
// newline after its loop.
constexpr std::string_view kLearnedHead =
    "\n"
    "LEARNED — the user has CORRECTED these activities before; honour them exactly "
    "when their token appears in the screen text, and classify similar activities "
    "consistently:\n";

constexpr std::string_view kTitle =
    "TITLE: a memory trigger, specific enough it could only describe THIS situation. "
    "\"Fixed the Stripe webhook timeout\", never \"Bug fixes\". Honest, concrete verbs. "
    "NEVER use these words or their energy: research, coordination, management, "
    "administration, workflow, sync, alignment, exploration, investigation, various, "
    "multiple, several, deep dive, leverage, utilize, streamline, optimize. If you "
    "would not say it out loud to a colleague, it is too formal.\n"
    "\n";

constexpr std::string_view kDetail =
    "DETAIL: 1-2 sentences, first person without \"I\", stating concretely what was "
    "done and on what (the file, client, document, ticket, or repo). Name real "
    "things. No hype, no guessing at mood.\n"
    "\n";

constexpr std::string_view kSegHead = "SEGMENTS:\n";

constexpr std::string_view kSegRules =
    "- Group by GOAL, not app: an IDE + terminal + browser on the same task is ONE "
    "segment.\n"
    "- DEFAULT TO MERGING. Two adjacent segments on the same work stream should be "
    "one; only split when the core activity genuinely changes for a sustained "
    "stretch. A brief (<5 min) unrelated detour stays inside the segment.\n"
    "- Segments are contiguous INDEX ranges over the frames in order and MUST cover "
    "every frame, no gaps or overlaps.\n"
    "- project: the client project / repo name when the signals make it clear, else "
    "null. Use ONE canonical name per project across the ENTIRE reply — if the same "
    "project surfaces under variant spellings in the content, pick the clearest form "
    "and reuse it verbatim; never emit two different names for one project.\n";

constexpr std::string_view kProjHead =
    "\n"
    "PROJECTS — the user's known projects. If a segment's content clearly matches "
    "one, use that EXACT name; OTHERWISE infer the project/client from the on-screen "
    "content itself (a repo, a ticket key like ABC-123, a domain, or a "
    "document/client name) and use that inferred name. null only when genuinely "
    "unclear — do NOT force everything onto the listed names:\n";

constexpr std::string_view kContHead =
    "\n"
    "CONTINUITY — earlier in this session you already logged these segments. Keep "
    "your output consistent with them and MERGE adjacent same-activity work rather "
    "than re-splitting it:\n";

// The reply shape described here matches kSchemaText field for field, so renaming a field means
// changing both texts.
constexpr std::string_view kReply =
    "Reply with ONLY compact JSON, no prose, no code fences, no emojis, no em-dashes "
    "(use commas or periods):\n"
    "{\"narrative\":\"2-4 sentences in SECOND PERSON, addressed to the reader as you "
    "(e.g. 'You updated the Pelmora site and...'), on what you accomplished and for "
    "whom; never third person, never 'the "
    "consultant'\",\"segments\":[{\"start\":INT,\"end\":INT,\"category\":\"<one category name "
    "above>\",\"title\":\"specific memory-trigger title\",\"detail\":\"1-2 concrete "
    "sentences\",\"project\":\"name or null\"}]}";

// Every object forbids extra keys and requires all of its fields, and project is the only field
// that may be null.
constexpr std::string_view kSchemaText = R"({
  "type": "object",
  "additionalProperties": false,
  "required": ["narrative", "segments"],
  "properties": {
    "narrative": {"type": "string"},
    "segments": {
      "type": "array",
      "items": {
        "type": "object",
        "additionalProperties": false,
        "required": ["start", "end", "category", "title", "detail", "project"],
        "properties": {
          "start": {"type": "integer"},
          "end": {"type": "integer"},
          "category": {"type": "string"},
          "title": {"type": "string"},
          "detail": {"type": "string"},
          "project": {"type": ["string", "null"]}
        }
      }
    }
  }
})";

}  // namespace

// Its reply shape, a done array and a next string or null, is what the recap code decodes; any
// other field in the reply is ignored there.
const char* const kRecapPrompt =
    "You are a consultant writing a short, client-ready summary of the work captured "
    "in this period. You receive activity frames (`INDEX | DWELLs | signals | screen "
    "text`). Produce the few things that genuinely got done: deliverables a client "
    "would recognise and pay for.\n"
    "Rules:\n"
    "- \"done\": 0 to 6 bullets, each ONE sentence (8-20 words). Do NOT pad; if only "
    "two real things happened, return two. Empty array if nothing substantive.\n"
    "- Lead with the outcome/deliverable and name the concrete artefact (the "
    "document, feature, analysis, the client or matter). Include a number when it "
    "adds real signal.\n"
    "- Use ONLY evidence from the log. Do NOT invent details.\n"
    "- Banned words and their energy: leverage, synergy, actionable, facilitate, "
    "optimize, deep dive, various, coordination, alignment, streamline. No hype, no "
    "self-praise, no mentioning AI tools.\n"
    "- \"next\": exactly ONE item only if the log clearly shows a task started but "
    "unfinished, else null.\n"
    "Reply with ONLY JSON, no em-dashes (use commas or periods): "
    "{\"done\":[\"...\"],\"next\":\"... or null\"}";

// Sections go in a fixed order: intro and categories, judging rules, optional profile, optional
// taught rules, title and detail rules, segment rules, optional projects, optional earlier
// segments, then the reply format. An optional section, heading included, is left out entirely
// when its input is empty.
std::string buildSystem(const SynthesisInput& input) {
  const std::vector<CatDesc>& cats = input.cats;
  const std::vector<ProjDesc>& projects = input.projects;
  const std::vector<SessionSegment>& previous = input.previous;
  const std::optional<std::string>& profile = input.profile;
  // Every name, hint and rule goes in verbatim: the model reads them as the user wrote them.
  std::string out(kIntro);
  // Without configured categories three default names are offered instead, and the loop below then
  // adds nothing; with any configured category the defaults are left out.
  if (cats.empty()) {
    out +=
        "- \"work\": productive/professional activity\n"
        "- \"leisure\": entertainment / personal browsing\n"
        "- \"idle\": no meaningful activity\n";
  }
  for (const CatDesc& c : cats) {
    out += "- \"";
    out += c.name;
    out += "\": ";
    out += c.details;
    out += '\n';
  }
  out += kJudging;
  // The section appears only for a profile that is not blank after trimming, yet the profile
  // itself goes in untrimmed.
  if (profile && !Unicode::trim(*profile).empty()) {
    out += kProfileHead;
    out += *profile;
    out += kProfileTail;
  }
  // Only rules whose source is the user count, in input order, and only the first 30 of them;
  // rules from other sources are not listed here.
  std::vector<const ActivityRule*> userRules;
  for (const ActivityRule& r : input.rules) {
    if (r.source == RuleSource::user && userRules.size() < kMaxUserRules) userRules.push_back(&r);
  }
  if (!userRules.empty()) {
    out += kLearnedHead;
    for (std::size_t k = 0; k < userRules.size(); ++k) {
      // Items are joined by newlines and the closing newline comes after the loop, so two rules
      // read as two lines with no blank line between them.
      if (k > 0) out += '\n';
      out += "- \"";
      out += userRules[k]->matchValue;
      // Each line is the quoted match value, a separator, then the category the user chose.
      out += "\" \xE2\x86\x92 ";
      out += userRules[k]->category;
    }
    out += '\n';
  }
  out += kTitle;
  out += kDetail;
  out += kSegHead;
  out += kSegRules;
  if (!projects.empty()) {
    out += kProjHead;
    // At most 24 projects, in input order; a project's hint follows its name only when the hint is
    // non-empty.
    for (std::size_t k = 0; k < projects.size() && k < kMaxProjects; ++k) {
      if (k > 0) out += '\n';
      out += "- ";
      out += projects[k].name;
      if (!projects[k].hint.empty()) {
        out += " \xE2\x80\x94 ";
        out += projects[k].hint;
      }
    }
    out += '\n';
  }
  if (!previous.empty()) {
    out += kContHead;
    // Each earlier segment appears as its title with its category in parentheses, at most 12 of
    // them, the first ones kept.
    for (std::size_t k = 0; k < previous.size() && k < kMaxPrevious; ++k) {
      if (k > 0) out += '\n';
      out += "- ";
      out += previous[k].title;
      out += " (";
      out += previous[k].category;
      out += ')';
    }
    out += '\n';
  }
  out += '\n';
  out += kReply;
  return out;
}

// Frame indexes are positions in the vector starting at 0, which is what the start and end of a
// reply segment refer to.
std::string buildUserPrompt(const std::vector<SynthFrame>& frames, int64_t toMs) {
  std::string out;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const SynthFrame& f = frames[i];
    const std::string content = Unicode::trim(f.content);
    const std::string ocr = Unicode::trim(f.ocr);
    std::string screen;
    // Screen text picks, in order: content and OCR joined by " | " when both are non-blank, OCR
    // alone, content alone, and the trimmed description only when both are blank.
    if (!ocr.empty()) {
      screen = content;
      if (!screen.empty()) screen += " | ";
      screen += ocr;
    } else if (!content.empty()) {
      screen = content;
    } else {
      screen = Unicode::trim(f.description);
    }
    // Dwell is printed in whole seconds, truncated: a frame of 89999 ms shows as 89s, and one
    // under a second as 0s.
    out += fmt::format("{} | {}s | ", i, frameDwell(frames, i, toMs) / 1000);
    out += Unicode::trim(f.signals);
    out += " | ";
    out += screen;
    out += '\n';
  }
  return out;
}

const nlohmann::ordered_json& sessionSummarySchema() {
  // A function-local static is initialised exactly once, even under concurrent first use.
  static const nlohmann::ordered_json schema = [] {
    // Parsing without exceptions yields a discarded value on bad input, and the schema then falls
    // back to an empty object instead of failing; ordered_json keeps the keys in the order
    // written.
    auto parsed = nlohmann::ordered_json::parse(kSchemaText, nullptr, false);
    return parsed.is_discarded() ? nlohmann::ordered_json::object() : parsed;
  }();
  return schema;
}

}  // namespace tavro::Synthesizer
