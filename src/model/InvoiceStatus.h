#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/JsonFields.h"

namespace tavro {

// Where an invoice stands; stored as its name.
// `void_` is stored as "void" (the bare word is reserved in C++).
enum class InvoiceStatus { draft, sent, paid, void_ };

// Every case in declared order.
inline constexpr std::array<InvoiceStatus, 4> kAllInvoiceStatuses{
    InvoiceStatus::draft, InvoiceStatus::sent, InvoiceStatus::paid, InvoiceStatus::void_};

// The stored name.
std::string_view rawValue(InvoiceStatus value);
// The case whose stored name equals the text exactly (letter case included).
std::optional<InvoiceStatus> invoiceStatusFromRawValue(std::string_view text);
// Reading a stored name never fails: any other text reads as `draft`.
InvoiceStatus invoiceStatusFromDB(std::string_view text);

// The JSON form is the stored name.
JsonFields::ordered_json toJson(InvoiceStatus value);
std::optional<InvoiceStatus> invoiceStatusFromJson(const JsonFields::json& j);

}  // namespace tavro
