#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "model/JsonFields.h"
#include "model/RecordFields.h"

namespace tavro {

// One attempted chat-completions request as the network log keeps it.
struct NetworkLogEntry {
  // Completion time of the request.
  int64_t tsMs = 0;
  // "synthesis" or "text".
  std::string feature;
  // Empty when the URL cannot be split or has no host.
  std::string host;
  std::string path;
  // HTTP status; 0 when no HTTP reply arrived.
  int64_t status = 0;
  int64_t latencyMs = 0;
  int64_t reqBytes = 0;
  // Reply body size for statuses up to 399; 0 otherwise.
  int64_t respBytes = 0;

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("tsMs", &NetworkLogEntry::tsMs),
                      field("feature", &NetworkLogEntry::feature),
                      field("host", &NetworkLogEntry::host),
                      field("path", &NetworkLogEntry::path),
                      field("status", &NetworkLogEntry::status),
                      field("latencyMs", &NetworkLogEntry::latencyMs),
                      field("reqBytes", &NetworkLogEntry::reqBytes),
                      field("respBytes", &NetworkLogEntry::respBytes)};
  }

  // Texts compare as Unicode text: canonically equivalent spellings are equal.
  friend bool operator==(const NetworkLogEntry& a, const NetworkLogEntry& b);

  JsonFields::ordered_json toJson() const;
  static std::optional<NetworkLogEntry> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
