#include "model/Overview.h"

#include "text/Unicode.h"

namespace tavro {

bool operator==(const Overview& a, const Overview& b) {
  return a.totalActiveMs == b.totalActiveMs && a.idleMs == b.idleMs &&
         a.activeDays == b.activeDays && a.busiestMs == b.busiestMs &&
         Unicode::canonicallyEqualOptional(a.busiestDate, b.busiestDate) &&
         a.calendar == b.calendar && a.projects == b.projects && a.apps == b.apps &&
         Unicode::canonicallyEqualOptional(a.selected, b.selected);
}

JsonFields::ordered_json Overview::toJson() const {
  JsonFields::ordered_json j;
  j["totalActiveMs"] = totalActiveMs;
  j["idleMs"] = idleMs;
  j["activeDays"] = activeDays;
  JsonFields::putOpt(j, "busiestDate", busiestDate);
  j["busiestMs"] = busiestMs;
  j["calendar"] = JsonFields::listToJson(calendar);
  j["projects"] = JsonFields::listToJson(projects);
  j["apps"] = JsonFields::listToJson(apps);
  JsonFields::putOpt(j, "selected", selected);
  return j;
}

std::optional<Overview> Overview::fromJson(const JsonFields::json& j) {
  Overview o;
  if (!JsonFields::readInt64(j, "totalActiveMs", o.totalActiveMs) ||
      !JsonFields::readInt64(j, "idleMs", o.idleMs) ||
      !JsonFields::readInt64(j, "activeDays", o.activeDays) ||
      !JsonFields::readOptString(j, "busiestDate", o.busiestDate) ||
      !JsonFields::readInt64(j, "busiestMs", o.busiestMs) ||
      !JsonFields::readList(j, "calendar", o.calendar) ||
      !JsonFields::readList(j, "projects", o.projects) ||
      !JsonFields::readList(j, "apps", o.apps) ||
      !JsonFields::readOptString(j, "selected", o.selected)) {
    return std::nullopt;
  }
  return o;
}

}  // namespace tavro
