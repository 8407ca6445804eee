#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/JsonFields.h"

namespace tavro {

// What made a work block; stored as its name.
enum class BlockSource { cascade, manual };

// Every case in declared order.
inline constexpr std::array<BlockSource, 2> kAllBlockSources{BlockSource::cascade,
                                                             BlockSource::manual};

// The stored name.
std::string_view rawValue(BlockSource value);
// The case whose stored name equals the text exactly (letter case included).
std::optional<BlockSource> blockSourceFromRawValue(std::string_view text);
// Reading a stored name never fails: any other text reads as `cascade`.
BlockSource blockSourceFromDB(std::string_view text);

// The JSON form is the stored name.
JsonFields::ordered_json toJson(BlockSource value);
std::optional<BlockSource> blockSourceFromJson(const JsonFields::json& j);

}  // namespace tavro
