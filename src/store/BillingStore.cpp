/*
 * Stores rates and invoices. Each method is one named read or write through `StoreAccess`, with
 * values bound as parameters. Rate resolution walks the scoped rate rows from the most specific
 * scope to the least. It then falls back on the project's and the client's own rate columns, all
 * inside a single read. Every invoice query shares one column list and one row decoder, so each
 * returns records of the same shape.
 */
#include "store/BillingStore.h"

#include <fmt/format.h>

namespace tavro {

namespace {

// The column order here must match the indexes in `invoiceFromRow`; a new column has to be added
// in both places.
const char* const kInvoiceColumns =
    "SELECT id,number,client_id,period_from,period_to,status,subtotal,currency,created_ms,"
    "sent_ms,paid_ms,notes FROM invoice";

Invoice invoiceFromRow(const DbRowView& r) {
  Invoice v;
  v.id = r.int64(0);
  v.number = r.text(1);
  v.clientId = r.int64(2);
  v.periodFrom = r.int64(3);
  v.periodTo = r.int64(4);
  v.status = invoiceStatusFromDB(r.text(5));
  v.subtotal = r.real(6);
  v.currency = r.text(7);
  v.createdMs = r.int64(8);
  // Sent time, paid time and notes may be NULL and map to empty optionals. The other columns are
  // read as required values.
  v.sentMs = r.optInt64(9);
  v.paidMs = r.optInt64(10);
  v.notes = r.optText(11);
  return v;
}

// A rate row may carry only one of its two rates. This lets resolution take the billable rate from
// one scope and the cost rate from another.
struct RateRow {
  std::optional<double> billable;
  std::optional<double> cost;
  std::string currency;
};

// The row of the scope (and id) with the greatest `valid_from` not after `atMs`.
std::optional<RateRow> pickRateRow(DbConnection& db, RateScope scope,
                                   std::optional<int64_t> scopeId, int64_t atMs) {
  std::optional<DbRow> r;
  // `scope_id=?` never matches NULL, so rows that carry no scope id, such as workspace rows, need
  // the `IS NULL` form below.
  if (scopeId) {
    r = db.fetchOne(
        "SELECT billable_rate, cost_rate, currency FROM rate WHERE scope=? AND scope_id=? AND "
        "valid_from<=? ORDER BY valid_from DESC LIMIT 1",
        {rawValue(scope), *scopeId, atMs});
  } else {
    r = db.fetchOne(
        "SELECT billable_rate, cost_rate, currency FROM rate WHERE scope=? AND scope_id IS NULL "
        "AND valid_from<=? ORDER BY valid_from DESC LIMIT 1",
        {rawValue(scope), atMs});
  }
  if (!r) return std::nullopt;
  return RateRow{(*r)[0].optReal(), (*r)[1].optReal(), (*r)[2].text()};
}

}  // namespace

// Only ever appends. Older rows stay, so a lookup at a past time still finds the rate that was in
// force then.
int64_t BillingStore::setRate(const Rate& rate) {
  return access_.write("setRate", [&](DbConnection& db) {
    db.execute(
        "INSERT INTO rate (scope, scope_id, billable_rate, cost_rate, currency, valid_from) "
        "VALUES (?,?,?,?,?,?)",
        {rawValue(rate.scope), rate.scopeId, rate.billableRate, rate.costRate, rate.currency,
         rate.validFrom});
    return db.lastInsertRowId();
  });
}

std::vector<Rate> BillingStore::listRates() const {
  return access_.read("listRates", [&](DbConnection& db) {
    std::vector<Rate> out;
    db.forEachRow(
        "SELECT id,scope,scope_id,billable_rate,cost_rate,currency,valid_from FROM rate ORDER "
        "BY scope, scope_id, valid_from DESC",
        {}, [&](const DbRowView& r) {
          const auto scope = rateScopeFromRawValue(r.text(1));
          // A row whose stored scope text decodes to no `RateScope` is skipped rather than failing
          // the whole list.
          if (!scope) return;
          out.push_back(Rate{r.optInt64(0), *scope, r.optInt64(2), r.optReal(3), r.optReal(4),
                             r.text(5), r.int64(6)});
        });
    return out;
  });
}

Resolved BillingStore::resolveRate(std::optional<int64_t> projectId,
                                   std::optional<int64_t> clientId, std::optional<int64_t> taskId,
                                   int64_t atMs) const {
  const auto resolved = access_.read("resolveRate", [&](DbConnection& db) {
    std::optional<double> billable;
    std::optional<double> cost;
    std::optional<std::string> currency;

    struct Scope {
      std::optional<int64_t> id;
      RateScope scope;
      bool needsId;
    };
    // Most specific scope first: each rate is taken from the first scope that supplies it. The
    // workspace scope is looked up without an id.
    const Scope scopes[] = {{taskId, RateScope::task, true},
                            {projectId, RateScope::project, true},
                            {clientId, RateScope::client, true},
                            {std::nullopt, RateScope::workspace, false}};
    for (const auto& scope : scopes) {
      // Stops early once both rates are found; the later scopes could change nothing.
      if (billable && cost) break;
      if (scope.needsId && !scope.id) continue;
      auto rate = pickRateRow(db, scope.scope, scope.id, atMs);
      if (!rate) continue;
      bool supplied = false;
      if (!billable && rate->billable) {
        billable = rate->billable;
        supplied = true;
      }
      if (!cost && rate->cost) {
        cost = rate->cost;
        supplied = true;
      }
      // The currency comes from the first scope that supplied either rate. Example: task row
      // billable 100, cost none, EUR; project row billable 90, cost 40, USD. The result is
      // billable 100, cost 40, EUR.
      if (supplied && !currency) currency = rate->currency;
    }

    // The project's own columns fill only what the rate rows left empty.
    if (projectId) {
      if (!billable || !currency) {
        if (auto r =
                db.fetchOne("SELECT hourly_rate, currency FROM project WHERE id=?", {*projectId})) {
          if (!billable) billable = (*r)[0].optReal();
          if (!currency) currency = (*r)[1].text();
        }
      }
      // Cost is read from the project alone; the client query below reads no cost column, so cost
      // may stay empty.
      if (!cost) {
        if (auto r = db.fetchOne("SELECT cost_rate FROM project WHERE id=?", {*projectId})) {
          cost = (*r)[0].optReal();
        }
      }
    }
    // The client's default rate and currency are the last source; cost is not read here.
    if (clientId && (!billable || !currency)) {
      if (auto r =
              db.fetchOne("SELECT default_rate, currency FROM client WHERE id=?", {*clientId})) {
        if (!billable) billable = (*r)[0].optReal();
        if (!currency) currency = (*r)[1].text();
      }
    }
    // Wrapped in an optional so that a failed read can be told apart from a successful read that
    // found nothing.
    return std::optional<Resolved>(Resolved{billable, cost, currency.value_or("USD")});
  });
  // A failed read finds nothing anywhere.
  return resolved.value_or(Resolved{std::nullopt, std::nullopt, "USD"});
}

std::vector<Invoice> BillingStore::listInvoices() const {
  return access_.read("listInvoices", [&](DbConnection& db) {
    std::vector<Invoice> out;
    db.forEachRow(std::string(kInvoiceColumns) + " ORDER BY created_ms DESC", {},
                  [&](const DbRowView& r) { out.push_back(invoiceFromRow(r)); });
    return out;
  });
}

std::string BillingStore::nextInvoiceNumber() const {
  const int64_t count =
      access_
          .read("nextInvoiceNumber",
                [&](DbConnection& db) { return db.fetchInt64("SELECT COUNT(*) FROM invoice"); })
          .value_or(0);
  // Example: 41 invoices give "INV-0042". The width is only a minimum, so 12345 invoices give
  // "INV-12346". A read that yields nothing counts as 0 and gives "INV-0001".
  return fmt::format("INV-{:04d}", count + 1);
}

int64_t BillingStore::createInvoice(const Invoice& invoice) {
  return access_.write("createInvoice", [&](DbConnection& db) {
    // The status, sent and paid columns are not in the insert, so the table's defaults fill them.
    db.execute(
        "INSERT INTO invoice (number,client_id,period_from,period_to,subtotal,currency,"
        "created_ms,notes) VALUES (?,?,?,?,?,?,?,?)",
        {invoice.number, invoice.clientId, invoice.periodFrom, invoice.periodTo, invoice.subtotal,
         invoice.currency, invoice.createdMs, invoice.notes});
    return db.lastInsertRowId();
  });
}

std::optional<Invoice> BillingStore::invoice(int64_t id) const {
  return access_.read("invoice", [&](DbConnection& db) {
    std::optional<Invoice> out;
    db.forEachRow(std::string(kInvoiceColumns) + " WHERE id=?", {id},
                  [&](const DbRowView& r) { out = invoiceFromRow(r); });
    return out;
  });
}

bool BillingStore::setInvoiceStatus(int64_t id, InvoiceStatus status, int64_t nowMs) {
  return access_.write("setInvoiceStatus", [&](DbConnection& db) {
    // The status and its stamp change inside the same write access.
    db.execute("UPDATE invoice SET status=? WHERE id=?", {rawValue(status), id});
    // Marking an invoice sent a second time overwrites the earlier sent stamp.
    if (status == InvoiceStatus::sent) {
      db.execute("UPDATE invoice SET sent_ms=? WHERE id=?", {nowMs, id});
    } else if (status == InvoiceStatus::paid) {
      db.execute("UPDATE invoice SET paid_ms=? WHERE id=?", {nowMs, id});
    }
  });
}

bool BillingStore::updateInvoiceSubtotal(int64_t id, double subtotal) {
  return access_.write("updateInvoiceSubtotal", [&](DbConnection& db) {
    // The result does not depend on whether any row had that id; `changes()` is not checked.
    db.execute("UPDATE invoice SET subtotal=? WHERE id=?", {subtotal, id});
  });
}

}  // namespace tavro
