#include "model/Invoice.h"

#include "text/Unicode.h"

namespace tavro {

bool operator==(const Invoice& a, const Invoice& b) {
  return a.id == b.id && Unicode::canonicallyEqual(a.number, b.number) &&
         a.clientId == b.clientId && a.periodFrom == b.periodFrom && a.periodTo == b.periodTo &&
         a.status == b.status && a.subtotal == b.subtotal &&
         Unicode::canonicallyEqual(a.currency, b.currency) && a.createdMs == b.createdMs &&
         a.sentMs == b.sentMs && a.paidMs == b.paidMs &&
         Unicode::canonicallyEqualOptional(a.notes, b.notes);
}

JsonFields::ordered_json Invoice::toJson() const {
  JsonFields::ordered_json j;
  JsonFields::putOpt(j, "id", id);
  j["number"] = number;
  j["clientId"] = clientId;
  j["periodFrom"] = periodFrom;
  j["periodTo"] = periodTo;
  j["status"] = tavro::toJson(status);
  j["subtotal"] = subtotal;
  j["currency"] = currency;
  j["createdMs"] = createdMs;
  JsonFields::putOpt(j, "sentMs", sentMs);
  JsonFields::putOpt(j, "paidMs", paidMs);
  JsonFields::putOpt(j, "notes", notes);
  return j;
}

std::optional<Invoice> Invoice::fromJson(const JsonFields::json& j) {
  Invoice v;
  if (!JsonFields::readOptInt64(j, "id", v.id) || !JsonFields::readString(j, "number", v.number) ||
      !JsonFields::readInt64(j, "clientId", v.clientId) ||
      !JsonFields::readInt64(j, "periodFrom", v.periodFrom) ||
      !JsonFields::readInt64(j, "periodTo", v.periodTo) ||
      !JsonFields::readDouble(j, "subtotal", v.subtotal) ||
      !JsonFields::readString(j, "currency", v.currency) ||
      !JsonFields::readInt64(j, "createdMs", v.createdMs) ||
      !JsonFields::readOptInt64(j, "sentMs", v.sentMs) ||
      !JsonFields::readOptInt64(j, "paidMs", v.paidMs) ||
      !JsonFields::readOptString(j, "notes", v.notes)) {
    return std::nullopt;
  }
  auto status = j.find("status");
  if (status == j.end()) return std::nullopt;
  auto st = invoiceStatusFromJson(*status);
  if (!st) return std::nullopt;
  v.status = *st;
  return v;
}

}  // namespace tavro
