/*
 * NetworkLogEntry equality runs sameFields over its fields() list; its JSON form is written and
 * read by the shared record helpers.
 */
#include "model/NetworkLogEntry.h"

#include "model/RecordJson.h"

namespace tavro {

bool operator==(const NetworkLogEntry& a, const NetworkLogEntry& b) { return sameFields(a, b); }

JsonFields::ordered_json NetworkLogEntry::toJson() const { return RecordJson::writeRecord(*this); }

std::optional<NetworkLogEntry> NetworkLogEntry::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<NetworkLogEntry>(j);
}

}  // namespace tavro
