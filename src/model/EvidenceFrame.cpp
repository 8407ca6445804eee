#include "model/EvidenceFrame.h"

namespace tavro {

JsonFields::ordered_json EvidenceFrame::toJson() const {
  JsonFields::ordered_json j;
  j["id"] = id;
  j["time"] = time;
  j["window"] = window;
  j["ocr"] = ocr;
  return j;
}

std::optional<EvidenceFrame> EvidenceFrame::fromJson(const JsonFields::json& j) {
  EvidenceFrame f;
  if (!JsonFields::readInt64(j, "id", f.id) || !JsonFields::readString(j, "time", f.time) ||
      !JsonFields::readString(j, "window", f.window) || !JsonFields::readString(j, "ocr", f.ocr)) {
    return std::nullopt;
  }
  return f;
}

}  // namespace tavro
