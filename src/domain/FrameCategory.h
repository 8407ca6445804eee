#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavro {

// What a screenshot frame shows: work, or the user away (idle for 120 s or more).
enum class FrameCategory { work, idle };

// Input idle for this many seconds or more, by a frame's signals, shows the user away.
inline constexpr int64_t kIdleFrameSecs = 120;

// A frame stands for the time until the next one, but never for longer than this: a
// longer gap is time the recording missed, not time spent on that frame.
inline constexpr int64_t kMaxDwellMs = 300000;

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
