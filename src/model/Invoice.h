#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "model/InvoiceStatus.h"
#include "model/JsonFields.h"
#include "model/RecordFields.h"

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

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("id", &Invoice::id),
                      field("number", &Invoice::number),
                      field("clientId", &Invoice::clientId),
                      field("periodFrom", &Invoice::periodFrom),
                      field("periodTo", &Invoice::periodTo),
                      field("status", &Invoice::status),
                      field("subtotal", &Invoice::subtotal),
                      field("currency", &Invoice::currency),
                      field("createdMs", &Invoice::createdMs),
                      field("sentMs", &Invoice::sentMs),
                      field("paidMs", &Invoice::paidMs),
                      field("notes", &Invoice::notes)};
  }

  // Texts compare as Unicode text: canonically equivalent spellings are equal.
  friend bool operator==(const Invoice& a, const Invoice& b);

  JsonFields::ordered_json toJson() const;
  static std::optional<Invoice> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
