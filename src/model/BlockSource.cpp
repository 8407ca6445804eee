/*
 * Maps BlockSource to and from its stored name. rawValue writes the name, the raw-value reader
 * takes the first exact match in declared order, the database reader falls back to cascade, and
 * the JSON pair uses the same names.
 */
#include "model/BlockSource.h"

namespace tavro {

std::string_view rawValue(BlockSource value) {
  switch (value) {
    case BlockSource::cascade:
      return "cascade";
    case BlockSource::manual:
      return "manual";
  }
  // Reached only by a value outside the enum, which writes as cascade.
  return "cascade";
}

std::optional<BlockSource> blockSourceFromRawValue(std::string_view text) {
  for (BlockSource value : kAllBlockSources) {
    if (rawValue(value) == text) return value;
  }
  return std::nullopt;
}

BlockSource blockSourceFromDB(std::string_view text) {
  return blockSourceFromRawValue(text).value_or(BlockSource::cascade);
}

JsonFields::ordered_json toJson(BlockSource value) { return std::string(rawValue(value)); }

std::optional<BlockSource> blockSourceFromJson(const JsonFields::json& j) {
  // A non-string, null included, reads as none rather than as cascade.
  if (!j.is_string()) return std::nullopt;
  return blockSourceFromRawValue(j.get<std::string>());
}

}  // namespace tavro
