/*
 * Maps BlockStatus to and from its stored name, with suggested as the case for unknown database
 * text. rawValue writes, exact matching reads, and the JSON forms use the same names.
 */
#include "model/BlockStatus.h"

namespace tavro {

std::string_view rawValue(BlockStatus value) {
  switch (value) {
    case BlockStatus::suggested:
      return "suggested";
    case BlockStatus::confirmed:
      return "confirmed";
    case BlockStatus::edited:
      return "edited";
    case BlockStatus::excluded:
      return "excluded";
    case BlockStatus::approved:
      return "approved";
    case BlockStatus::invoiced:
      return "invoiced";
  }
  // Reached only by a value outside the six cases, which writes as suggested.
  return "suggested";
}

std::optional<BlockStatus> blockStatusFromRawValue(std::string_view text) {
  // Names are unique, so at most one case can match; letter case counts, so "Edited" finds none.
  for (BlockStatus value : kAllBlockStatuses) {
    if (rawValue(value) == text) return value;
  }
  return std::nullopt;
}

BlockStatus blockStatusFromDB(std::string_view text) {
  return blockStatusFromRawValue(text).value_or(BlockStatus::suggested);
}

JsonFields::ordered_json toJson(BlockStatus value) { return std::string(rawValue(value)); }

std::optional<BlockStatus> blockStatusFromJson(const JsonFields::json& j) {
  // A non-string, null included, reads as none rather than as suggested.
  if (!j.is_string()) return std::nullopt;
  return blockStatusFromRawValue(j.get<std::string>());
}

}  // namespace tavro
