/*
 * Client's JSON form, written and read by the shared record helpers over its fields() list.
 */
#include "model/Client.h"

#include "model/RecordJson.h"

namespace tavro {

JsonFields::ordered_json Client::toJson() const { return RecordJson::writeRecord(*this); }

std::optional<Client> Client::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<Client>(j);
}

}  // namespace tavro
