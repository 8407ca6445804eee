/*
 * Maps InvoiceStatus to and from its stored name, with draft for anything unknown. The JSON reader
 * and writer use the same text.
 */
#include "model/InvoiceStatus.h"

namespace tavro {

std::string_view rawValue(InvoiceStatus value) {
  switch (value) {
    case InvoiceStatus::draft:
      return "draft";
    case InvoiceStatus::sent:
      return "sent";
    case InvoiceStatus::paid:
      return "paid";
    case InvoiceStatus::void_:
      // The stored name drops the trailing underscore, so reading the text "void_" finds no case.
      return "void";
  }
  // Reached only by a value outside the four cases.
  return "draft";
}

std::optional<InvoiceStatus> invoiceStatusFromRawValue(std::string_view text) {
  for (InvoiceStatus value : kAllInvoiceStatuses) {
    if (rawValue(value) == text) return value;
  }
  return std::nullopt;
}

InvoiceStatus invoiceStatusFromDB(std::string_view text) {
  // Example: "Paid" matches nothing, since letter case counts, so it reads as draft.
  return invoiceStatusFromRawValue(text).value_or(InvoiceStatus::draft);
}

JsonFields::ordered_json toJson(InvoiceStatus value) { return std::string(rawValue(value)); }

std::optional<InvoiceStatus> invoiceStatusFromJson(const JsonFields::json& j) {
  if (!j.is_string()) return std::nullopt;
  return invoiceStatusFromRawValue(j.get<std::string>());
}

}  // namespace tavro
