#include "model/RawCapture.h"

#include "text/Unicode.h"

namespace tavro {

namespace {

bool sameOptional(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || Unicode::canonicallyEqual(*a, *b);
}

}  // namespace

RawCapture RawCapture::fromWindow(const WindowSignal& window, int64_t tsMs) {
  std::optional<std::string> title = window.windowTitle;
  if (title && title->empty()) title.reset();
  return {window.appName, std::move(title), tsMs, std::nullopt};
}

bool operator==(const RawCapture& a, const RawCapture& b) {
  return a.ts == b.ts && Unicode::canonicallyEqual(a.app, b.app) &&
         sameOptional(a.title, b.title) && sameOptional(a.repo, b.repo);
}

JsonFields::ordered_json RawCapture::toJson() const {
  JsonFields::ordered_json j;
  j["app"] = app;
  JsonFields::putOpt(j, "title", title);
  j["ts"] = ts;
  JsonFields::putOpt(j, "repo", repo);
  return j;
}

std::optional<RawCapture> RawCapture::fromJson(const JsonFields::json& j) {
  RawCapture c;
  if (!JsonFields::readString(j, "app", c.app) || !JsonFields::readOptString(j, "title", c.title) ||
      !JsonFields::readInt64(j, "ts", c.ts) || !JsonFields::readOptString(j, "repo", c.repo)) {
    return std::nullopt;
  }
  return c;
}

}  // namespace tavro
