#include "model/Recap.h"

namespace tavro {

JsonFields::ordered_json Recap::toJson() const {
  JsonFields::ordered_json j;
  j["done"] = done;
  JsonFields::putOpt(j, "next", next);
  return j;
}

std::optional<Recap> Recap::fromJson(const JsonFields::json& j) {
  Recap r;
  if (!JsonFields::readStringList(j, "done", r.done) ||
      !JsonFields::readOptString(j, "next", r.next)) {
    return std::nullopt;
  }
  return r;
}

}  // namespace tavro
