#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "model/JsonFields.h"
#include "model/RecordFields.h"

namespace tavro {

// The last model-written narrative of today while recording: its text, the start of the
// live tick that produced it and the model that wrote it.
struct LiveNarrative {
  std::string text;
  int64_t atMs = 0;
  std::string model;

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("text", &LiveNarrative::text), field("atMs", &LiveNarrative::atMs),
                      field("model", &LiveNarrative::model)};
  }

  // Texts compare exactly, byte for byte.
  friend bool operator==(const LiveNarrative&, const LiveNarrative&) = default;
  JsonFields::ordered_json toJson() const;
  static std::optional<LiveNarrative> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
