#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/InvoiceStatus.h"
#include "model/JsonFields.h"

namespace tavro {

// One invoice of one client for one period.
struct Invoice {
  std::optional<int64_t> id{};
  std::string number{};
  int64_t clientId = 0;
  int64_t periodFrom = 0;
  int64_t periodTo = 0;
  InvoiceStatus status = InvoiceStatus::draft;
  double subtotal = 0;
  std::string currency{};
  int64_t createdMs = 0;
  // When it was last marked sent / paid.
  std::optional<int64_t> sentMs{};
  std::optional<int64_t> paidMs{};
  std::optional<std::string> notes{};

  // Texts compare as Unicode text: canonically equivalent spellings are equal.
  friend bool operator==(const Invoice& a, const Invoice& b);

  JsonFields::ordered_json toJson() const;
  static std::optional<Invoice> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
