#include "model/SessionSegment.h"

namespace tavro {

JsonFields::ordered_json SessionSegment::toJson() const {
  JsonFields::ordered_json j;
  j["startMs"] = startMs;
  j["endMs"] = endMs;
  j["ms"] = ms;
  j["category"] = category;
  j["billable"] = billable;
  j["title"] = title;
  j["detail"] = detail;
  JsonFields::putOpt(j, "project", project);
  j["needsReview"] = needsReview;
  return j;
}

std::optional<SessionSegment> SessionSegment::fromJson(const JsonFields::json& j) {
  SessionSegment s;
  if (!JsonFields::readInt64(j, "startMs", s.startMs) ||
      !JsonFields::readInt64(j, "endMs", s.endMs) || !JsonFields::readInt64(j, "ms", s.ms) ||
      !JsonFields::readString(j, "category", s.category) ||
      !JsonFields::readBool(j, "billable", s.billable) ||
      !JsonFields::readString(j, "title", s.title) ||
      !JsonFields::readString(j, "detail", s.detail) ||
      !JsonFields::readOptString(j, "project", s.project)) {
    return std::nullopt;
  }
  auto it = j.find("needsReview");
  if (it != j.end() && !it->is_null()) {
    if (!it->is_boolean()) return std::nullopt;
    s.needsReview = it->get<bool>();
  }
  return s;
}

}  // namespace tavro
