/*
 * CategoryTotal's JSON form, written and read by the shared record helpers over the members its
 * fields() lists.
 */
#include "model/CategoryTotal.h"

#include "model/RecordJson.h"

namespace tavro {

JsonFields::ordered_json CategoryTotal::toJson() const { return RecordJson::writeRecord(*this); }

std::optional<CategoryTotal> CategoryTotal::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<CategoryTotal>(j);
}

}  // namespace tavro
