/*
 * Invoice equality runs sameFields over its fields() list; its JSON form, status included, goes
 * through the shared record helpers.
 */
#include "model/Invoice.h"

#include "model/RecordJson.h"

namespace tavro {

bool operator==(const Invoice& a, const Invoice& b) { return sameFields(a, b); }

JsonFields::ordered_json Invoice::toJson() const { return RecordJson::writeRecord(*this); }

std::optional<Invoice> Invoice::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<Invoice>(j);
}

}  // namespace tavro
