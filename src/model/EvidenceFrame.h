#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "model/JsonFields.h"
#include "model/RecordFields.h"

namespace tavro {

// One representative frame of a segment's evidence: its capture time as id, the local
// clock time, the window label as stored and a short redacted screen-text excerpt.
struct EvidenceFrame {
  int64_t id = 0;
  std::string time;
  std::string window;
  std::string ocr;

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("id", &EvidenceFrame::id), field("time", &EvidenceFrame::time),
                      field("window", &EvidenceFrame::window), field("ocr", &EvidenceFrame::ocr)};
  }

  // Texts compare exactly, byte for byte.
  friend bool operator==(const EvidenceFrame&, const EvidenceFrame&) = default;
  JsonFields::ordered_json toJson() const;
  static std::optional<EvidenceFrame> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
