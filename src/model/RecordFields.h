#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "text/Unicode.h"

// Each record of this folder describes itself once, in `static constexpr auto fields()`:
// the list of its members in declared order, each with the key it goes under in the
// record's JSON form and in the map the interface receives. Everything that walks a
// record's members (its JSON form, its interface map, its equality) walks this list, so
// a member added to the record and to its description reaches all of them at once.
//
// Equality, the one rule for every record: two records are equal when every member is,
// in declared order. Numbers, flags and enumerations compare by value; lists element by
// element, in order; an absent optional equals only another absent one; nested records
// by their own equality. Texts compare as Unicode text, so canonically equivalent
// spellings (an accented letter composed or decomposed) are equal, except in the records
// whose texts compare exactly, byte for byte (the catalog, the summary records and the
// store's internal rows): those say so beside a defaulted `operator==`. Records that
// compare texts as Unicode text define `operator==` as `sameFields` over their
// description, which therefore lists every member, secrets included.
namespace tavro {

// How a member takes part in the record's outside forms.
enum class FieldForm : std::uint8_t {
  // Written always (an absent optional is left out); reading requires it unless optional.
  plain,
  // Written always; a missing or null member reads as the member's default value.
  defaultWhenMissing,
  // Compared, but never written to nor read from an outside form: a key that must not
  // reach a text that could be logged or stored.
  secret,
};

template <typename R, typename M>
struct Field {
  using Record = R;
  using Member = M;
  const char* key;
  M R::*member;
  FieldForm form = FieldForm::plain;
};

template <typename R, typename M>
constexpr Field<R, M> field(const char* key, M R::*member, FieldForm form = FieldForm::plain) {
  return {key, member, form};
}

template <typename R>
concept DescribedRecord = requires {
  R::fields();
};

template <typename R>
inline constexpr auto kFieldsOf = R::fields();

// Calls `f` with each field of R in declared order.
template <DescribedRecord R, typename F>
constexpr void forEachField(F&& f) {
  std::apply([&](const auto&... fields) { (f(fields), ...); }, kFieldsOf<R>);
}

// True when `f` holds for every field of R, tried in declared order until one fails.
template <DescribedRecord R, typename F>
constexpr bool allFields(F&& f) {
  return std::apply([&](const auto&... fields) { return (f(fields) && ...); }, kFieldsOf<R>);
}

template <typename T>
inline constexpr bool kAlwaysFalse = false;

template <typename T>
inline constexpr bool kIsOptional = false;
template <typename T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

template <typename T>
inline constexpr bool kIsVector = false;
template <typename T>
inline constexpr bool kIsVector<std::vector<T>> = true;

template <typename T>
inline constexpr bool kIsRecordList = false;
template <DescribedRecord T>
inline constexpr bool kIsRecordList<std::vector<T>> = true;

// One member of two records under the rule above.
template <typename M>
bool sameValue(const M& a, const M& b) {
  if constexpr (std::is_same_v<M, std::string>) {
    return Unicode::canonicallyEqual(a, b);
  } else if constexpr (kIsOptional<M>) {
    if (a.has_value() != b.has_value()) return false;
    return !a || sameValue(*a, *b);
  } else if constexpr (kIsVector<M>) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!sameValue(a[i], b[i])) return false;
    }
    return true;
  } else {
    return a == b;
  }
}

// Every member of two records under the rule above, texts as Unicode text.
template <DescribedRecord R>
bool sameFields(const R& a, const R& b) {
  return allFields<R>([&](const auto& f) { return sameValue(a.*(f.member), b.*(f.member)); });
}

}  // namespace tavro
