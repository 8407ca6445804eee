#include "model/SessionSummary.h"

#include "model/RecordJson.h"

namespace tavro {

SessionSummary SessionSummary::empty(int64_t fromMs, int64_t toMs, int64_t pending) {
  SessionSummary s;
  s.fromMs = fromMs;
  s.toMs = toMs;
  s.totalMs = 0;
  s.narrative = "No described activity in this range yet.";
  s.pending = pending;
  s.degraded = false;
  return s;
}

JsonFields::ordered_json SessionSummary::toJson() const { return RecordJson::writeRecord(*this); }

std::optional<SessionSummary> SessionSummary::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<SessionSummary>(j);
}

std::string SessionSummary::toJsonText() const {
  // The replacing writer does not fail on any text; the fallback only guards against
  // running out of memory.
  return JsonFields::dump(toJson()).value_or(std::string());
}

std::optional<SessionSummary> SessionSummary::fromJsonText(std::string_view text) {
  auto j = JsonFields::parse(text);
  if (!j) return std::nullopt;
  return fromJson(*j);
}

}  // namespace tavro
