#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// Strict readers and a safe writer for the records' JSON forms. nlohmann converts
// silently between numeric kinds (2.0 reads as 2, 2^64-1 as -1), so every reader here
// checks the JSON type and the range itself and reports a mismatch as failure.
namespace tavro::JsonFields {

using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;

// Compact text; invalid UTF-8 in strings is written as U+FFFD instead of throwing.
// Absent only when the writer still fails.
std::optional<std::string> dump(const ordered_json& value);

// Parses UTF-8 text; absent when it is not JSON.
std::optional<json> parse(std::string_view text);

// A JSON integer that fits a signed 64-bit integer (no fraction, no exponent form).
std::optional<int64_t> asInt64(const json& value);

// Required members: false when missing, null or of another JSON type.
bool readInt64(const json& object, const char* key, int64_t& out);
bool readString(const json& object, const char* key, std::string& out);
bool readBool(const json& object, const char* key, bool& out);
bool readDouble(const json& object, const char* key, double& out);
bool readStringList(const json& object, const char* key, std::vector<std::string>& out);

// Optional members: a missing key or null leaves `out` absent; another type fails.
bool readOptInt64(const json& object, const char* key, std::optional<int64_t>& out);
bool readOptString(const json& object, const char* key, std::optional<std::string>& out);
bool readOptDouble(const json& object, const char* key, std::optional<double>& out);

// A list of records, each through its own toJson.
template <typename T>
ordered_json listToJson(const std::vector<T>& items) {
  auto a = ordered_json::array();
  for (const auto& item : items) a.push_back(item.toJson());
  return a;
}

// A required array member whose every item reads through T::fromJson; all or nothing.
template <typename T>
bool readList(const json& object, const char* key, std::vector<T>& out) {
  if (!object.is_object()) return false;
  auto it = object.find(key);
  if (it == object.end() || !it->is_array()) return false;
  std::vector<T> items;
  items.reserve(it->size());
  for (const auto& item : *it) {
    auto v = T::fromJson(item);
    if (!v) return false;
    items.push_back(std::move(*v));
  }
  out = std::move(items);
  return true;
}

}  // namespace tavro::JsonFields
