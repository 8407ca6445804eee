#include "model/SessionSummary.h"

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

JsonFields::ordered_json SessionSummary::toJson() const {
  JsonFields::ordered_json j;
  j["fromMs"] = fromMs;
  j["toMs"] = toMs;
  j["totalMs"] = totalMs;
  j["narrative"] = narrative;
  j["categories"] = JsonFields::listToJson(categories);
  j["segments"] = JsonFields::listToJson(segments);
  j["pending"] = pending;
  j["degraded"] = degraded;
  j["model"] = model;
  JsonFields::putOpt(j, "error", error);
  JsonFields::putOpt(j, "errorCode", errorCode);
  return j;
}

std::optional<SessionSummary> SessionSummary::fromJson(const JsonFields::json& j) {
  SessionSummary s;
  if (!JsonFields::readInt64(j, "fromMs", s.fromMs) || !JsonFields::readInt64(j, "toMs", s.toMs) ||
      !JsonFields::readInt64(j, "totalMs", s.totalMs) ||
      !JsonFields::readString(j, "narrative", s.narrative) ||
      !JsonFields::readList(j, "categories", s.categories) ||
      !JsonFields::readList(j, "segments", s.segments) ||
      !JsonFields::readInt64(j, "pending", s.pending) ||
      !JsonFields::readBool(j, "degraded", s.degraded) ||
      !JsonFields::readString(j, "model", s.model) ||
      !JsonFields::readOptString(j, "error", s.error) ||
      !JsonFields::readOptString(j, "errorCode", s.errorCode)) {
    return std::nullopt;
  }
  return s;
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
