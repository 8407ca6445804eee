/*
 * Turns QML values into JSON and reads a Suggestion from a QML map. toJson walks maps and lists
 * recursively and narrows integral doubles to int64. suggestionFromMap converts the whole map
 * once, then reads each field from the JSON through two small typed readers.
 */
#include "app/RecordVariant.h"

#include <QString>
#include <cmath>

namespace tavro::RecordVariant {

nlohmann::json toJson(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QVariantMap: {
      nlohmann::json object = nlohmann::json::object();
      const QVariantMap map = value.toMap();
      for (auto it = map.begin(); it != map.end(); ++it) {
        // Null members are left out rather than written as JSON null, so they read the same as a
        // missing key.
        if (it.value().isNull()) continue;
        object[it.key().toStdString()] = toJson(it.value());
      }
      return object;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
      nlohmann::json array = nlohmann::json::array();
      for (const QVariant& item : value.toList()) array.push_back(toJson(item));
      return array;
    }
    case QMetaType::Bool:
      return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
      return static_cast<std::int64_t>(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
      return static_cast<std::uint64_t>(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = value.toDouble();
      // 2^63 is exactly representable; anything from there on does not fit an int64.
      if (std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 &&
          d < 9223372036854775808.0) {
        return static_cast<std::int64_t>(d);
      }
      return d;
    }
    case QMetaType::QString:
      return value.toString().toStdString();
    default:
      if (!value.isValid() || value.isNull()) return nullptr;
      // Values convertible to a map go through the map case. Values that are not maps but convert
      // to a string are sent as strings. Anything else becomes null.
      if (value.canConvert<QVariantMap>()) return toJson(QVariant(value.toMap()));
      if (value.canConvert<QString>()) return value.toString().toStdString();
      return nullptr;
  }
}

std::optional<Suggestion> suggestionFromMap(const QVariantMap& map) {
  const nlohmann::json j = toJson(map);
  Suggestion s;
  auto text = [&](const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  auto number = [&](const char* key, int64_t& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    out = it->get<std::int64_t>();
    return true;
  };
  // The id must be a JSON integer. A QML double such as 7.0 still passes, because toJson has
  // already narrowed it.
  if (!number("id", s.id) || !text("subject", s.subject)) return std::nullopt;
  // The rest only describes the question; an answer needs its id and subject.
  std::string kind;
  if (text("kind", kind)) s.kind = suggestionKindFromDB(kind);
  number("totalMs", s.totalMs);
  text("sample", s.sample);
  std::string status;
  if (text("status", status)) s.status = suggestionStatusFromDB(status);
  return s;
}

}  // namespace tavro::RecordVariant
