#pragma once

#include <optional>
#include <string_view>

#include "model/EnumNames.h"

namespace tavro {

// What made a work block; stored as its name.
enum class BlockSource { cascade, manual };

// The stored names, in declared order.
inline constexpr EnumNames<BlockSource, 2> kBlockSourceNames{
    {{{BlockSource::cascade, "cascade"}, {BlockSource::manual, "manual"}}}, BlockSource::cascade};
constexpr const auto& enumNames(BlockSource) { return kBlockSourceNames; }
inline constexpr auto kAllBlockSources = kBlockSourceNames.values();

// The case whose stored name equals the text exactly (letter case included).
inline std::optional<BlockSource> blockSourceFromRawValue(std::string_view text) {
  return kBlockSourceNames.find(text);
}
// Reading a stored name never fails: any other text reads as `cascade`.
inline BlockSource blockSourceFromDB(std::string_view text) { return kBlockSourceNames.read(text); }

}  // namespace tavro
