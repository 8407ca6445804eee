#include "model/WindowSignal.h"

#include "text/Unicode.h"

namespace tavro {

bool operator==(const WindowSignal& a, const WindowSignal& b) {
  if (a.windowId != b.windowId) return false;
  if (a.windowTitle.has_value() != b.windowTitle.has_value()) return false;
  if (a.windowTitle && !Unicode::canonicallyEqual(*a.windowTitle, *b.windowTitle)) return false;
  return Unicode::canonicallyEqual(a.appName, b.appName);
}

JsonFields::ordered_json WindowSignal::toJson() const {
  JsonFields::ordered_json j;
  j["appName"] = appName;
  JsonFields::putOpt(j, "windowTitle", windowTitle);
  j["windowId"] = windowId;
  return j;
}

std::optional<WindowSignal> WindowSignal::fromJson(const JsonFields::json& j) {
  WindowSignal s;
  if (!JsonFields::readString(j, "appName", s.appName) ||
      !JsonFields::readOptString(j, "windowTitle", s.windowTitle) ||
      !JsonFields::readInt64(j, "windowId", s.windowId)) {
    return std::nullopt;
  }
  return s;
}

}  // namespace tavro
