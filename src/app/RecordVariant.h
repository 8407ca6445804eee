#pragma once

#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/ActivityRule.h"
#include "model/Suggestion.h"

// The one place where records become QML values and back: maps keyed by the records'
// field names (their JSON form), int64 as qint64, absent optional fields left out.
namespace tavro::RecordVariant {

QVariant fromJson(const nlohmann::ordered_json& value);
// Whole numbers that QML hands over as doubles become JSON integers, so the records'
// strict readers accept them.
nlohmann::json toJson(const QVariant& value);

template <typename T>
QVariantMap toMap(const T& record) {
  return fromJson(record.toJson()).toMap();
}
QVariantMap toMap(const Suggestion& suggestion);
QVariantMap toMap(const ActivityRule& rule);

template <typename T>
QVariantList toList(const std::vector<T>& records) {
  QVariantList out;
  out.reserve(static_cast<qsizetype>(records.size()));
  for (const auto& record : records) out.push_back(toMap(record));
  return out;
}

// A record from a QML map; absent when a required field is missing or of the wrong type.
template <typename T>
std::optional<T> fromMap(const QVariantMap& map) {
  return T::fromJson(toJson(map));
}
std::optional<Suggestion> suggestionFromMap(const QVariantMap& map);

}  // namespace tavro::RecordVariant
