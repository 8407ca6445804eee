/*
 * Asks the model for a client-ready recap of the frames and turns its reply into a Recap. tryRecap
 * sends the fixed recap prompt with the same frame lines a summary uses, cuts the first JSON
 * object out of the reply and decodes it. It then drops blank done items and a blank or literal
 * "null" next, and replaces em dashes. recap wraps it and returns the empty recap for a missing
 * provider or any failure.
 */
#include "synthesis/SynthesizerRecap.h"

#include "synthesis/SynthesizerHelpers.h"
#include "synthesis/SynthesizerPrompts.h"
#include "synthesis/SynthesizerText.h"
#include "text/Unicode.h"

namespace tavro::Synthesizer {

namespace {

constexpr int64_t kMaxTokens = 8192;

struct RecapOut {
  std::vector<std::string> done;
  std::optional<std::string> next;
};

// A missing or null field counts as empty, but any field of the wrong type, such as
// {"done":["a",3]}, rejects the whole reply.
std::optional<RecapOut> decodeRecapOut(const std::string& text) {
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  RecapOut out;
  if (const auto done = j.find("done"); done != j.end() && !done->is_null()) {
    if (!done->is_array()) return std::nullopt;
    for (const auto& item : *done) {
      if (!item.is_string()) return std::nullopt;
      out.done.push_back(item.get<std::string>());
    }
  }
  if (const auto next = j.find("next"); next != j.end() && !next->is_null()) {
    if (!next->is_string()) return std::nullopt;
    out.next = next->get<std::string>();
  }
  return out;
}

}  // namespace

std::variant<Recap, ProviderError> tryRecap(const std::vector<SynthFrame>& frames, int64_t toMs,
                                            ChatModel& provider) {
  if (frames.empty()) return Recap{};
  auto outcome =
      provider.chat(kRecapPrompt, buildUserPrompt(frames, toMs), kMaxTokens, true, std::nullopt);
  if (auto* error = std::get_if<ProviderError>(&outcome)) return std::move(*error);
  const auto& reply = std::get<ChatReply>(outcome);
  const auto cut = extractJSON(reply.content);
  if (!cut) return ProviderError::message("the reply holds no JSON object");
  const auto out = decodeRecapOut(*cut);
  if (!out) return ProviderError::message("the reply is not a recap");

  Recap result;
  for (const std::string& item : out->done) {
    if (!Unicode::trim(item).empty()) result.done.push_back(replaceEmDashes(item));
  }
  // The prompt allows "null" for next, so the exact string "null" counts as no next step, just as
  // a blank one does.
  if (out->next && !Unicode::trim(*out->next).empty() && *out->next != "null") {
    result.next = replaceEmDashes(*out->next);
  }
  return result;
}

Recap recap(const std::vector<SynthFrame>& frames, int64_t toMs, ChatModel* provider) {
  if (provider == nullptr) return {};
  auto outcome = tryRecap(frames, toMs, *provider);
  if (auto* r = std::get_if<Recap>(&outcome)) return std::move(*r);
  return {};
}

}  // namespace tavro::Synthesizer
