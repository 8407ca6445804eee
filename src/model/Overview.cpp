#include "model/Overview.h"

namespace tavro {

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
