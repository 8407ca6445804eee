/*
 * Implements the strict readers and the tolerant writer. dump and parse turn library exceptions
 * into none, asInt64 enforces the integer kind and range, and every member read looks its key up
 * through member. A failed required read leaves `out` unchanged.
 */
#include "model/JsonFields.h"

#include <limits>

namespace tavro::JsonFields {

std::optional<std::string> dump(const ordered_json& value) {
  try {
    // Indent -1 gives single-line output; the replace handler writes bad UTF-8 as U+FFFD, so the
    // catch covers only other throws.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<json> parse(std::string_view text) {
  try {
    // Malformed or empty text, or trailing content after the value, makes the library throw; the
    // catch turns that into none.
    return json::parse(text.begin(), text.end());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<int64_t> asInt64(const json& value) {
  // Unsigned is tested first. A value above INT64_MAX, such as 9223372036854775808, would wrap
  // negative through get<int64_t>, so it is none.
  if (value.is_number_unsigned()) {
    const auto u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  // Floats such as 2.0 fail both tests and are none.
  if (value.is_number_integer()) return value.get<int64_t>();
  return std::nullopt;
}

namespace {

const json* member(const json& object, const char* key) {
  // A non-object and a missing key both give null, which the readers treat alike.
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  if (it == object.end()) return nullptr;
  return &*it;
}

}  // namespace

bool readInt64(const json& object, const char* key, int64_t& out) {
  const json* m = member(object, key);
  if (!m) return false;
  auto v = asInt64(*m);
  if (!v) return false;
  out = *v;
  return true;
}

bool readString(const json& object, const char* key, std::string& out) {
  const json* m = member(object, key);
  if (!m || !m->is_string()) return false;
  out = m->get<std::string>();
  return true;
}

bool readBool(const json& object, const char* key, bool& out) {
  const json* m = member(object, key);
  if (!m || !m->is_boolean()) return false;
  out = m->get<bool>();
  return true;
}

bool readDouble(const json& object, const char* key, double& out) {
  const json* m = member(object, key);
  if (!m || !m->is_number()) return false;
  // Integers pass is_number as well, so 3 reads as 3.0.
  out = m->get<double>();
  return true;
}

bool readStringList(const json& object, const char* key, std::vector<std::string>& out) {
  const json* m = member(object, key);
  if (!m || !m->is_array()) return false;
  // Items collect locally, so a non-string anywhere leaves `out` untouched; an empty array
  // succeeds as an empty list.
  std::vector<std::string> items;
  items.reserve(m->size());
  for (const auto& item : *m) {
    if (!item.is_string()) return false;
    items.push_back(item.get<std::string>());
  }
  out = std::move(items);
  return true;
}

bool readOptInt64(const json& object, const char* key, std::optional<int64_t>& out) {
  // Cleared first, so a failure leaves `out` absent. A non-object fails, while a missing key
  // succeeds.
  out.reset();
  if (!object.is_object()) return false;
  const json* m = member(object, key);
  if (!m || m->is_null()) return true;
  // A non-integer such as 1.5 leaves `out` none, and the read fails.
  out = asInt64(*m);
  return out.has_value();
}

bool readOptString(const json& object, const char* key, std::optional<std::string>& out) {
  out.reset();
  if (!object.is_object()) return false;
  const json* m = member(object, key);
  if (!m || m->is_null()) return true;
  if (!m->is_string()) return false;
  out = m->get<std::string>();
  return true;
}

bool readOptDouble(const json& object, const char* key, std::optional<double>& out) {
  out.reset();
  if (!object.is_object()) return false;
  const json* m = member(object, key);
  if (!m || m->is_null()) return true;
  if (!m->is_number()) return false;
  out = m->get<double>();
  return true;
}

}  // namespace tavro::JsonFields
