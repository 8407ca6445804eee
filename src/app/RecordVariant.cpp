#include "app/RecordVariant.h"

#include <QString>
#include <cmath>
#include <limits>

namespace tavro::RecordVariant {

QVariant fromJson(const nlohmann::ordered_json& value) {
  switch (value.type()) {
    case nlohmann::ordered_json::value_t::object: {
      QVariantMap map;
      for (auto it = value.begin(); it != value.end(); ++it) {
        map.insert(QString::fromStdString(it.key()), fromJson(it.value()));
      }
      return map;
    }
    case nlohmann::ordered_json::value_t::array: {
      QVariantList list;
      list.reserve(static_cast<qsizetype>(value.size()));
      for (const auto& item : value) list.push_back(fromJson(item));
      return list;
    }
    case nlohmann::ordered_json::value_t::string:
      return QString::fromStdString(value.get<std::string>());
    case nlohmann::ordered_json::value_t::boolean:
      return value.get<bool>();
    case nlohmann::ordered_json::value_t::number_integer:
      return static_cast<qint64>(value.get<std::int64_t>());
    case nlohmann::ordered_json::value_t::number_unsigned: {
      const auto u = value.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
        return static_cast<qint64>(u);
      }
      return static_cast<double>(u);
    }
    case nlohmann::ordered_json::value_t::number_float:
      return value.get<double>();
    default:
      return {};
  }
}

nlohmann::json toJson(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QVariantMap: {
      nlohmann::json object = nlohmann::json::object();
      const QVariantMap map = value.toMap();
      for (auto it = map.begin(); it != map.end(); ++it) {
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
      if (value.canConvert<QVariantMap>()) return toJson(QVariant(value.toMap()));
      if (value.canConvert<QString>()) return value.toString().toStdString();
      return nullptr;
  }
}

QVariantMap toMap(const Suggestion& s) {
  return {{QStringLiteral("id"), static_cast<qint64>(s.id)},
          {QStringLiteral("subject"), QString::fromStdString(s.subject)},
          {QStringLiteral("kind"), QString::fromStdString(std::string(rawValue(s.kind)))},
          {QStringLiteral("totalMs"), static_cast<qint64>(s.totalMs)},
          {QStringLiteral("sample"), QString::fromStdString(s.sample)},
          {QStringLiteral("status"), QString::fromStdString(std::string(rawValue(s.status)))}};
}

QVariantMap toMap(const ActivityRule& r) {
  return {{QStringLiteral("matchValue"), QString::fromStdString(r.matchValue)},
          {QStringLiteral("category"), QString::fromStdString(r.category)},
          {QStringLiteral("billable"), r.billable},
          {QStringLiteral("source"), QString::fromStdString(std::string(rawValue(r.source)))}};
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
