#include "model/NamedStat.h"

#include "text/Unicode.h"

namespace tavro {

bool operator==(const NamedStat& a, const NamedStat& b) {
  return a.activeMs == b.activeMs && a.days == b.days && Unicode::canonicallyEqual(a.name, b.name);
}

JsonFields::ordered_json NamedStat::toJson() const {
  JsonFields::ordered_json j;
  j["name"] = name;
  j["activeMs"] = activeMs;
  j["days"] = days;
  return j;
}

std::optional<NamedStat> NamedStat::fromJson(const JsonFields::json& j) {
  NamedStat s;
  if (!JsonFields::readString(j, "name", s.name) ||
      !JsonFields::readInt64(j, "activeMs", s.activeMs) ||
      !JsonFields::readInt64(j, "days", s.days)) {
    return std::nullopt;
  }
  return s;
}

}  // namespace tavro
