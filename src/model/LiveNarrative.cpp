/*
 * LiveNarrative's JSON form, written and read by the shared record helpers over its fields() list.
 */
#include "model/LiveNarrative.h"

#include "model/RecordJson.h"

namespace tavro {

JsonFields::ordered_json LiveNarrative::toJson() const { return RecordJson::writeRecord(*this); }

std::optional<LiveNarrative> LiveNarrative::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<LiveNarrative>(j);
}

}  // namespace tavro
