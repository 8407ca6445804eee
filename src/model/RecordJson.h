#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "model/EnumNames.h"
#include "model/JsonFields.h"
#include "model/RecordFields.h"

// The JSON form of every described record, from its description: members in described
// order under their keys, an absent optional left out, enumerations as their stored
// names, nested records and lists of records through their own forms. Reading is all or
// nothing over the strict readers: a missing required member, a null in one, a value of
// another JSON type or an unknown enumeration name leaves no record at all.
namespace tavro::RecordJson {

template <typename M>
void putField(JsonFields::ordered_json& object, const char* key, const M& value) {
  if constexpr (kIsOptional<M>) {
    if (value) putField(object, key, *value);
  } else if constexpr (std::is_enum_v<M>) {
    object[key] = std::string(rawValue(value));
  } else if constexpr (DescribedRecord<M>) {
    object[key] = value.toJson();
  } else if constexpr (kIsRecordList<M>) {
    object[key] = JsonFields::listToJson(value);
  } else {
    object[key] = value;
  }
}

template <typename M>
bool readField(const JsonFields::json& object, const char* key, M& out) {
  if constexpr (std::is_same_v<M, int64_t>) {
    return JsonFields::readInt64(object, key, out);
  } else if constexpr (std::is_same_v<M, std::string>) {
    return JsonFields::readString(object, key, out);
  } else if constexpr (std::is_same_v<M, bool>) {
    return JsonFields::readBool(object, key, out);
  } else if constexpr (std::is_same_v<M, double>) {
    return JsonFields::readDouble(object, key, out);
  } else if constexpr (std::is_same_v<M, std::vector<std::string>>) {
    return JsonFields::readStringList(object, key, out);
  } else if constexpr (std::is_same_v<M, std::optional<int64_t>>) {
    return JsonFields::readOptInt64(object, key, out);
  } else if constexpr (std::is_same_v<M, std::optional<std::string>>) {
    return JsonFields::readOptString(object, key, out);
  } else if constexpr (std::is_same_v<M, std::optional<double>>) {
    return JsonFields::readOptDouble(object, key, out);
  } else if constexpr (kIsRecordList<M>) {
    return JsonFields::readList(object, key, out);
  } else if constexpr (std::is_enum_v<M> || DescribedRecord<M>) {
    if (!object.is_object()) return false;
    const auto it = object.find(key);
    if (it == object.end()) return false;
    std::optional<M> value;
    if constexpr (std::is_enum_v<M>) {
      value = enumNames(out).fromJson(*it);
    } else {
      value = M::fromJson(*it);
    }
    if (!value) return false;
    out = std::move(*value);
    return true;
  } else {
    static_assert(kAlwaysFalse<M>, "no JSON form for this member type");
    return false;
  }
}

template <DescribedRecord R>
JsonFields::ordered_json writeRecord(const R& record) {
  auto object = JsonFields::ordered_json::object();
  forEachField<R>([&](const auto& f) {
    if (f.form != FieldForm::secret) putField(object, f.key, record.*(f.member));
  });
  return object;
}

template <DescribedRecord R>
std::optional<R> readRecord(const JsonFields::json& object) {
  if (!object.is_object()) return std::nullopt;
  R record{};
  const bool ok = allFields<R>([&](const auto& f) {
    switch (f.form) {
      case FieldForm::secret:
        return true;
      case FieldForm::defaultWhenMissing: {
        const auto it = object.find(f.key);
        if (it == object.end() || it->is_null()) return true;
        return readField(object, f.key, record.*(f.member));
      }
      case FieldForm::plain:
        break;
    }
    return readField(object, f.key, record.*(f.member));
  });
  if (!ok) return std::nullopt;
  return record;
}

}  // namespace tavro::RecordJson
