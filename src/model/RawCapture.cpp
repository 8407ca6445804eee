/*
 * Builds a stored window observation from a live window signal and gives the record its Unicode
 * equality and JSON form.
 */
#include "model/RawCapture.h"

#include "model/RecordJson.h"

namespace tavro {

RawCapture RawCapture::fromWindow(const WindowSignal& window, int64_t tsMs) {
  std::optional<std::string> title = window.windowTitle;
  // An empty title is stored as absent, so the JSON form leaves it out.
  if (title && title->empty()) title.reset();
  return {window.appName, std::move(title), tsMs, std::nullopt};
}

bool operator==(const RawCapture& a, const RawCapture& b) { return sameFields(a, b); }

JsonFields::ordered_json RawCapture::toJson() const { return RecordJson::writeRecord(*this); }

std::optional<RawCapture> RawCapture::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<RawCapture>(j);
}

}  // namespace tavro
