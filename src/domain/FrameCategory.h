#pragma once

#include <optional>
#include <string_view>

namespace tavro {

// What a screenshot frame shows: work, or the user away (idle for 120 s or more).
enum class FrameCategory { work, idle };

constexpr std::string_view frameCategoryName(FrameCategory c) {
  return c == FrameCategory::idle ? "idle" : "work";
}

// The stored name read back exactly; any other text is no category.
constexpr std::optional<FrameCategory> frameCategoryFromName(std::string_view name) {
  if (name == "work") return FrameCategory::work;
  if (name == "idle") return FrameCategory::idle;
  return std::nullopt;
}

}  // namespace tavro
