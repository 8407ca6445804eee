/*
 * Category's JSON form, written and read by the shared record helpers over its fields() list.
 */
#include "model/Category.h"

#include "model/RecordJson.h"

namespace tavro {

JsonFields::ordered_json Category::toJson() const { return RecordJson::writeRecord(*this); }

std::optional<Category> Category::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<Category>(j);
}

}  // namespace tavro
