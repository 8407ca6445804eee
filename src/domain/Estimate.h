#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/FrameCategory.h"
#include "model/ActivityRule.h"

// Text rules over one screenshot frame: its signals text, category, label and snippets.
namespace tavro::Estimate {

// The value of one field of a signals text; empty for a field written empty, absent when
// the field is missing or unterminated. "repo" and "idle" are read at their last
// occurrence, every other key ("app", "window") at its first: the writer puts those two
// after the window title, so a title cannot forge them.
std::optional<std::string> signalStr(std::string_view text, std::string_view key);
// The same, as a view into `signals`.
std::optional<std::string_view> signalView(std::string_view text, std::string_view key);

// The field read as whole seconds ("12s", "+130s"); absent when unreadable.
std::optional<int64_t> signalSecs(std::string_view text, std::string_view key);

FrameCategory classifySignals(std::string_view text);

// Window title, else application name, else "Activity"; symbols stripped.
std::string labelFromSignals(std::string_view text);

// Drops pictographs, dingbats, variation selectors and the zero-width joiner, and
// collapses White_Space runs to single spaces.
std::string stripSymbols(std::string_view text);

// Collapses White_Space runs to single spaces, trimming both ends.
std::string collapseWhiteSpace(std::string_view text);

// How many Unicode scalars of a frame's recognised text are kept.
inline constexpr std::size_t kOcrSnippetScalars = 500;

// Recognised text collapsed and capped at its first kOcrSnippetScalars scalars (then "…").
std::string ocrSnippet(std::string_view text);

// Focused-element text collapsed and capped at its last 800 scalars ("…" first).
std::string contentSnippet(std::string_view text);

// The subject word of an activity: a browser's site name, else the app's first word.
std::string primaryToken(std::string_view app, std::string_view window, std::string_view ocr,
                         std::string_view content);

// A text as rules compare it: fully lower-cased and composed, so that canonically
// equivalent spellings find each other.
std::string foldForMatch(std::string_view text);

// The rule covering the text: user rules first, then longer match values, then input order.
std::optional<ActivityRule> matchRule(std::string_view text,
                                      const std::vector<ActivityRule>& rules);

}  // namespace tavro::Estimate
