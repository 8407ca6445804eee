#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/EnumNames.h"
#include "model/RecordFields.h"
#include "model/Suggestion.h"

// The one place where records become QML values and back: maps keyed by the records'
// described keys (the same as their JSON form), int64 as qint64, enumerations as their
// stored names, absent optional members and secrets left out.
namespace tavro::RecordVariant {

// Whole numbers that QML hands over as doubles become JSON integers, so the records'
// strict readers accept them.
nlohmann::json toJson(const QVariant& value);

template <DescribedRecord R>
QVariantMap toMap(const R& record);

template <typename M>
QVariant toVariant(const M& value) {
  if constexpr (std::is_same_v<M, std::string>) {
    return QString::fromStdString(value);
  } else if constexpr (std::is_same_v<M, int64_t>) {
    return static_cast<qint64>(value);
  } else if constexpr (std::is_same_v<M, bool> || std::is_same_v<M, double>) {
    return value;
  } else if constexpr (std::is_enum_v<M>) {
    const std::string_view name = rawValue(value);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  } else if constexpr (DescribedRecord<M>) {
    return toMap(value);
  } else if constexpr (kIsVector<M>) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(value.size()));
    for (const auto& item : value) list.push_back(toVariant(item));
    return list;
  } else {
    static_assert(kAlwaysFalse<M>, "no QML form for this member type");
  }
}

template <DescribedRecord R>
QVariantMap toMap(const R& record) {
  QVariantMap map;
  forEachField<R>([&](const auto& f) {
    if (f.form == FieldForm::secret) return;
    const auto& value = record.*(f.member);
    if constexpr (kIsOptional<std::decay_t<decltype(value)>>) {
      if (value) map.insert(QString::fromUtf8(f.key), toVariant(*value));
    } else {
      map.insert(QString::fromUtf8(f.key), toVariant(value));
    }
  });
  return map;
}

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
