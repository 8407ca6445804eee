/*
 * EvidenceFrame's JSON form, in both directions, is handled by the shared record helpers driven by
 * its fields() list.
 */
#include "model/EvidenceFrame.h"

#include "model/RecordJson.h"

namespace tavro {

JsonFields::ordered_json EvidenceFrame::toJson() const { return RecordJson::writeRecord(*this); }

std::optional<EvidenceFrame> EvidenceFrame::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<EvidenceFrame>(j);
}

}  // namespace tavro
