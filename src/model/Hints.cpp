/*
 * Hints' JSON object and its stored text. The object form uses the shared record helpers, and the
 * text form wraps that object with dump and parse.
 */
#include "model/Hints.h"

#include "model/RecordJson.h"

namespace tavro {

JsonFields::ordered_json Hints::toJson() const { return RecordJson::writeRecord(*this); }

std::optional<Hints> Hints::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<Hints>(j);
}

std::optional<std::string> Hints::toJsonText() const {
  try {
    // dump already gives none when the writer fails; the try also turns an exception from building
    // the object into none.
    return JsonFields::dump(toJson());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<Hints> Hints::fromJsonText(std::string_view text) {
  auto j = JsonFields::parse(text);
  // Text that is not JSON is none before fromJson checks the four lists.
  if (!j) return std::nullopt;
  return fromJson(*j);
}

}  // namespace tavro
