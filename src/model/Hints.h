#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "model/JsonFields.h"
#include "model/RecordFields.h"

namespace tavro {

// The matching hints of a project. Lists keep their order, duplicates and empty texts.
struct Hints {
  std::vector<std::string> appNames;
  std::vector<std::string> domains;
  std::vector<std::string> keywords;
  std::vector<std::string> repoPaths;

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("appNames", &Hints::appNames), field("domains", &Hints::domains),
                      field("keywords", &Hints::keywords), field("repoPaths", &Hints::repoPaths)};
  }

  // Texts compare exactly, byte for byte.
  friend bool operator==(const Hints&, const Hints&) = default;

  // Always all four members.
  JsonFields::ordered_json toJson() const;
  // All four members must be arrays of strings (names exact, order free, further
  // members ignored); anything else is no value, never a partial read.
  static std::optional<Hints> fromJson(const JsonFields::json& j);

  // The stored text of `hints_json`, invalid UTF-8 written as U+FFFD; absent only when
  // the writer fails, so that no caller stores a text that would lose the lists.
  std::optional<std::string> toJsonText() const;
  static std::optional<Hints> fromJsonText(std::string_view text);
};

}  // namespace tavro
