#include "model/DayCell.h"

#include "text/Unicode.h"

namespace tavro {

bool operator==(const DayCell& a, const DayCell& b) {
  return a.activeMs == b.activeMs && Unicode::canonicallyEqual(a.date, b.date);
}

JsonFields::ordered_json DayCell::toJson() const {
  JsonFields::ordered_json j;
  j["date"] = date;
  j["activeMs"] = activeMs;
  return j;
}

std::optional<DayCell> DayCell::fromJson(const JsonFields::json& j) {
  DayCell c;
  if (!JsonFields::readString(j, "date", c.date) ||
      !JsonFields::readInt64(j, "activeMs", c.activeMs)) {
    return std::nullopt;
  }
  return c;
}

}  // namespace tavro
