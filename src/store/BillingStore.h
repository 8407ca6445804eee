#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Invoice.h"
#include "model/InvoiceStatus.h"
#include "model/Rate.h"
#include "model/Resolved.h"
#include "store/StoreAccess.h"

namespace tavro {

// Rates and invoices. A change of rate is a new rate row with a later `validFrom`;
// nothing changes or deletes a rate row or deletes an invoice.
class BillingStore {
 public:
  explicit BillingStore(StoreAccess access) : access_(access) {}

  // Stores every field of `rate` but its id; the new row id, 0 on failure.
  int64_t setRate(const Rate& rate);
  // By scope name, then scope id, then newest `validFrom` first. Rows whose stored scope
  // names no scope apply to nothing and are left out.
  std::vector<Rate> listRates() const;
  // The rates in force for a piece of work at `atMs`: task, project, client, then workspace
  // rows, then the project's and the client's own rates; "USD" when nothing names a
  // currency. One read access, so every step sees the same data.
  Resolved resolveRate(std::optional<int64_t> projectId, std::optional<int64_t> clientId,
                       std::optional<int64_t> taskId, int64_t atMs) const;

  // Newest created first.
  std::vector<Invoice> listInvoices() const;
  // "INV-" and the count of invoices plus one, at least four digits.
  std::string nextInvoiceNumber() const;
  // A new draft with the record's number, client, period, subtotal, currency, creation time
  // and notes (its id, status and stamps are not stored). The new row id, 0 on failure.
  int64_t createInvoice(const Invoice& invoice);
  std::optional<Invoice> invoice(int64_t id) const;
  // Marking sent or paid stamps that time; no change of status clears a stamp.
  bool setInvoiceStatus(int64_t id, InvoiceStatus status, int64_t nowMs);
  bool updateInvoiceSubtotal(int64_t id, double subtotal);

 private:
  StoreAccess access_;
};

}  // namespace tavro
