#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "model/JsonFields.h"
#include "model/RecordFields.h"

namespace tavro {

// One look at the front window as the window collector reports it.
struct WindowSignal {
  std::string appName;
  // Absent when the window has none; the collector never reports the empty text here.
  std::optional<std::string> windowTitle;
  // The window server's number of the window; 0 when the window list gives none.
  int64_t windowId = 0;

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("appName", &WindowSignal::appName),
                      field("windowTitle", &WindowSignal::windowTitle),
                      field("windowId", &WindowSignal::windowId)};
  }

  // Texts compare as Unicode text: canonically equivalent spellings are equal.
  friend bool operator==(const WindowSignal& a, const WindowSignal& b);

  JsonFields::ordered_json toJson() const;
  static std::optional<WindowSignal> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
