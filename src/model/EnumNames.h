#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "model/JsonFields.h"

namespace tavro {

// The names an enum is stored under (in the database and in JSON), one table per enum
// instead of a hand-written switch and loop each. Reading a name back is exact, letter
// case included: any other text names no case.
template <typename E, std::size_t N>
class EnumNames {
 public:
  struct Entry {
    E value;
    std::string_view name;
  };

  // `entries` lists every case in declared order; `fallback` is the case a stored text
  // that names none reads as, and whose name a value outside the enum writes. A table
  // that breaks these rules does not compile, since the tables are constant.
  constexpr EnumNames(const std::array<Entry, N>& entries, E fallback)
      : entries_(entries), fallback_(fallback) {
    for (std::size_t i = 0; i < N; ++i) {
      if (static_cast<std::size_t>(entries_[i].value) != i || entries_[i].name.empty()) {
        throw std::logic_error("enum names out of declared order");
      }
      for (std::size_t j = 0; j < i; ++j) {
        if (entries_[j].name == entries_[i].name) throw std::logic_error("enum name repeated");
      }
    }
  }

  // Every case in declared order.
  constexpr std::array<E, N> values() const {
    std::array<E, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = entries_[i].value;
    return out;
  }

  constexpr std::string_view name(E value) const {
    const auto i = static_cast<std::size_t>(value);
    return i < N ? entries_[i].name : entries_[static_cast<std::size_t>(fallback_)].name;
  }

  // The case whose name equals the text exactly; none otherwise.
  constexpr std::optional<E> find(std::string_view text) const {
    for (const auto& e : entries_) {
      if (e.name == text) return e.value;
    }
    return std::nullopt;
  }

  // Reading a stored name never fails: any other text reads as the fallback.
  constexpr E read(std::string_view text) const { return find(text).value_or(fallback_); }

  // A JSON string naming a case exactly; anything else is none.
  std::optional<E> fromJson(const JsonFields::json& j) const {
    if (!j.is_string()) return std::nullopt;
    return find(j.get_ref<const std::string&>());
  }

 private:
  std::array<Entry, N> entries_;
  E fallback_;
};

// Every enum with a table declares `constexpr const auto& enumNames(E)` beside it; this
// gives each such enum its stored name, which is also its JSON form and the text the
// interface receives.
template <typename E>
requires requires(E e) { enumNames(e); }
constexpr std::string_view rawValue(E value) { return enumNames(value).name(value); }

}  // namespace tavro
