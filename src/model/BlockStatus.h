#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/JsonFields.h"

namespace tavro {

// Where a work block stands in the review-approve-invoice flow; stored as its name.
enum class BlockStatus { suggested, confirmed, edited, excluded, approved, invoiced };

// Every case in declared order.
inline constexpr std::array<BlockStatus, 6> kAllBlockStatuses{
    BlockStatus::suggested, BlockStatus::confirmed, BlockStatus::edited,
    BlockStatus::excluded,  BlockStatus::approved,  BlockStatus::invoiced};

// The stored name.
std::string_view rawValue(BlockStatus value);
// The case whose stored name equals the text exactly (letter case included).
std::optional<BlockStatus> blockStatusFromRawValue(std::string_view text);
// Reading a stored name never fails: any other text reads as `suggested`.
BlockStatus blockStatusFromDB(std::string_view text);

// The JSON form is the stored name.
JsonFields::ordered_json toJson(BlockStatus value);
std::optional<BlockStatus> blockStatusFromJson(const JsonFields::json& j);

}  // namespace tavro
