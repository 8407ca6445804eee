/*
 * DayCell equality runs sameFields over its fields() list, and its JSON form goes through the
 * shared record helpers.
 */
#include "model/DayCell.h"

#include "model/RecordJson.h"

namespace tavro {

bool operator==(const DayCell& a, const DayCell& b) { return sameFields(a, b); }

JsonFields::ordered_json DayCell::toJson() const { return RecordJson::writeRecord(*this); }

std::optional<DayCell> DayCell::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<DayCell>(j);
}

}  // namespace tavro
