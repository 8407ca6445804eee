#pragma once

#include <optional>
#include <string_view>

#include "model/EnumNames.h"

namespace tavro {

// Where an invoice stands; stored as its name.
// `void_` is stored as "void" (the bare word is reserved in C++).
enum class InvoiceStatus { draft, sent, paid, void_ };

// The stored names, in declared order.
inline constexpr EnumNames<InvoiceStatus, 4> kInvoiceStatusNames{{{{InvoiceStatus::draft, "draft"},
                                                                   {InvoiceStatus::sent, "sent"},
                                                                   {InvoiceStatus::paid, "paid"},
                                                                   {InvoiceStatus::void_, "void"}}},
                                                                 InvoiceStatus::draft};
constexpr const auto& enumNames(InvoiceStatus) { return kInvoiceStatusNames; }
inline constexpr auto kAllInvoiceStatuses = kInvoiceStatusNames.values();

// The case whose stored name equals the text exactly (letter case included).
inline std::optional<InvoiceStatus> invoiceStatusFromRawValue(std::string_view text) {
  return kInvoiceStatusNames.find(text);
}
// Reading a stored name never fails: any other text reads as `draft`.
inline InvoiceStatus invoiceStatusFromDB(std::string_view text) {
  return kInvoiceStatusNames.read(text);
}

}  // namespace tavro
