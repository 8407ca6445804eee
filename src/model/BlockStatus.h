#pragma once

#include <optional>
#include <string_view>

#include "model/EnumNames.h"

namespace tavro {

// Where a work block stands in the review-approve-invoice flow; stored as its name.
enum class BlockStatus { suggested, confirmed, edited, excluded, approved, invoiced };

// The stored names, in declared order.
inline constexpr EnumNames<BlockStatus, 6> kBlockStatusNames{
    {{{BlockStatus::suggested, "suggested"},
      {BlockStatus::confirmed, "confirmed"},
      {BlockStatus::edited, "edited"},
      {BlockStatus::excluded, "excluded"},
      {BlockStatus::approved, "approved"},
      {BlockStatus::invoiced, "invoiced"}}},
    BlockStatus::suggested};
constexpr const auto& enumNames(BlockStatus) { return kBlockStatusNames; }
inline constexpr auto kAllBlockStatuses = kBlockStatusNames.values();

// The case whose stored name equals the text exactly (letter case included).
inline std::optional<BlockStatus> blockStatusFromRawValue(std::string_view text) {
  return kBlockStatusNames.find(text);
}
// Reading a stored name never fails: any other text reads as `suggested`.
inline BlockStatus blockStatusFromDB(std::string_view text) { return kBlockStatusNames.read(text); }

}  // namespace tavro
