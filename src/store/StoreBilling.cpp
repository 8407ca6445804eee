// Rates and invoices.

#include <fmt/format.h>

#include "store/Store.h"

namespace tavro {

namespace {

// Column order here is what invoiceFromRow reads by index, so the two must change together.
const char* const kInvoiceColumns =
    "SELECT id,number,client_id,period_from,period_to,status,subtotal,currency,created_ms,"
    "sent_ms,paid_ms,notes FROM invoice";

}  // namespace

// Appends a new rate row rather than replacing one; valid_from decides which row applies at a
// given time.
int64_t Store::setRate(std::string_view scope, std::optional<int64_t> scopeId,
                       std::optional<double> billableRate, std::optional<double> costRate,
                       std::string_view currency, int64_t validFrom) {
  return execReturningID(
      "INSERT INTO rate (scope, scope_id, billable_rate, cost_rate, currency, valid_from) VALUES "
      "(?,?,?,?,?,?)",
      {scope, scopeId, billableRate, costRate, currency, validFrom});
}

std::vector<Rate> Store::listRates() {
  std::vector<Rate> out;
  // Sorted by scope and scope id, with the newest valid_from first within each.
  for (const auto& r :
       rows("SELECT id,scope,scope_id,billable_rate,cost_rate,currency,valid_from FROM rate ORDER "
            "BY scope, scope_id, valid_from DESC")) {
    out.push_back(Rate{r[0].optInt64(), r[1].text(), r[2].optInt64(), r[3].optReal(),
                       r[4].optReal(), r[5].text(), r[6].int64()});
  }
  return out;
}

// Picks the row with the latest valid_from not after atMs: with rows from 0 and 1000 and atMs 500,
// the row from 0 wins.
std::optional<Store::RateRow> Store::pickRateRow(std::string_view scope,
                                                 std::optional<int64_t> scopeId, int64_t atMs) {
  std::optional<DbRow> r;
  if (scopeId) {
    r =
        row("SELECT billable_rate, cost_rate, currency FROM rate WHERE scope=? AND scope_id=? AND "
            "valid_from<=? ORDER BY valid_from DESC LIMIT 1",
            {scope, *scopeId, atMs});
  } else {
    // A separate query because scope_id=? never matches NULL in SQL, so workspace rates need IS
    // NULL.
    r = row(
        "SELECT billable_rate, cost_rate, currency FROM rate WHERE scope=? AND scope_id IS NULL "
        "AND valid_from<=? ORDER BY valid_from DESC LIMIT 1",
        {scope, atMs});
  }
  if (!r) return std::nullopt;
  return RateRow{(*r)[0].optReal(), (*r)[1].optReal(), (*r)[2].text()};
}

// Walks from task to project to client to workspace, taking each of billable and cost from the
// most specific scope that has it. The currency comes from the first scope that supplied either
// value, and the walk stops once both are known.
Resolved Store::resolveRate(std::optional<int64_t> projectId, std::optional<int64_t> clientId,
                            std::optional<int64_t> taskId, int64_t atMs) {
  std::optional<double> billable;
  std::optional<double> cost;
  std::optional<std::string> currency;

  struct Scope {
    const char* name;
    std::optional<int64_t> id;
    bool needsId;
  };
  const Scope scopes[] = {{"task", taskId, true},
                          {"project", projectId, true},
                          {"client", clientId, true},
                          {"workspace", std::nullopt, false}};
  // Example: with no task rate, a project rate of billable 120 and no cost, and a client rate of
  // cost 50, the result is billable 120 and cost 50 in the project rate's currency.
  for (const auto& scope : scopes) {
    if (billable && cost) break;
    if (scope.needsId && !scope.id) continue;
    auto rate = pickRateRow(scope.name, scope.id, atMs);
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
    if (supplied && !currency) currency = rate->currency;
  }

  // Fallbacks fill only what the rate rows left empty; the project's own columns come before the
  // client's.
  if (projectId) {
    if (!billable || !currency) {
      if (auto r = row("SELECT hourly_rate, currency FROM project WHERE id=?", {*projectId})) {
        if (!billable) billable = (*r)[0].optReal();
        // project.currency is NOT NULL, so a found project row always fills the currency, leaving
        // the client lookup only the billable rate to supply.
        if (!currency) currency = (*r)[1].text();
      }
    }
    if (!cost) {
      if (auto r = row("SELECT cost_rate FROM project WHERE id=?", {*projectId})) {
        cost = (*r)[0].optReal();
      }
    }
  }
  if (clientId && (!billable || !currency)) {
    if (auto r = row("SELECT default_rate, currency FROM client WHERE id=?", {*clientId})) {
      if (!billable) billable = (*r)[0].optReal();
      if (!currency) currency = (*r)[1].text();
    }
  }
  // USD is used when neither rate rows nor project or client supplied a currency.
  return Resolved{billable, cost, currency.value_or("USD")};
}

Invoice Store::invoiceFromRow(const DbRow& r) {
  Invoice v;
  v.id = r[0].int64();
  v.number = r[1].text();
  v.clientId = r[2].int64();
  v.periodFrom = r[3].int64();
  v.periodTo = r[4].int64();
  // The status text is turned into an InvoiceStatus by invoiceStatusFromDB.
  v.status = invoiceStatusFromDB(r[5].text());
  v.subtotal = r[6].real();
  v.currency = r[7].text();
  v.createdMs = r[8].int64();
  v.sentMs = r[9].optInt64();
  v.paidMs = r[10].optInt64();
  v.notes = r[11].optText();
  return v;
}

std::vector<Invoice> Store::listInvoices() {
  std::vector<Invoice> out;
  for (const auto& r : rows(std::string(kInvoiceColumns) + " ORDER BY created_ms DESC")) {
    out.push_back(invoiceFromRow(r));
  }
  return out;
}

// Numbers from the row count plus one, zero-padded to four digits: 7 invoices give "INV-0008", and
// a count that yields no value gives "INV-0001".
std::string Store::nextInvoiceNumber() {
  const int64_t count = int64("SELECT COUNT(*) FROM invoice").value_or(0);
  return fmt::format("INV-{:04d}", count + 1);
}

int64_t Store::createInvoice(std::string_view number, int64_t clientId, int64_t periodFrom,
                             int64_t periodTo, double subtotal, std::string_view currency,
                             int64_t createdMs, const std::optional<std::string>& notes) {
  return execReturningID(
      "INSERT INTO invoice (number,client_id,period_from,period_to,subtotal,currency,created_ms,"
      "notes) VALUES (?,?,?,?,?,?,?,?)",
      {number, clientId, periodFrom, periodTo, subtotal, currency, createdMs, notes});
}

std::optional<Invoice> Store::invoice(int64_t id) {
  auto r = row(std::string(kInvoiceColumns) + " WHERE id=?", {id});
  if (!r) return std::nullopt;
  return invoiceFromRow(*r);
}

void Store::setInvoiceStatus(int64_t id, InvoiceStatus status, int64_t nowMs) {
  // A sent status stamps sent_ms and a paid status stamps paid_ms; any other status leaves both
  // timestamps as they were.
  writeAll([&](DbConnection& db) {
    db.execute("UPDATE invoice SET status=? WHERE id=?", {rawValue(status), id});
    if (status == InvoiceStatus::sent) {
      db.execute("UPDATE invoice SET sent_ms=? WHERE id=?", {nowMs, id});
    } else if (status == InvoiceStatus::paid) {
      db.execute("UPDATE invoice SET paid_ms=? WHERE id=?", {nowMs, id});
    }
  });
}

void Store::updateInvoiceSubtotal(int64_t id, double subtotal) {
  // Changes only the stored subtotal; the currency and the period stay as created.
  exec("UPDATE invoice SET subtotal=? WHERE id=?", {subtotal, id});
}

}  // namespace tavro
