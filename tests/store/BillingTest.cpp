/*
 * Checks the billing side of the store: what an amount comes to for a rate and a duration in
 * milliseconds, how billable minutes round per increment and mode, how a rate is chosen across
 * workspace, client, project and task rows by validity time, and how invoice numbers and status
 * stamps behave. Most tests use an in-memory store. The last opens a file-backed store and fills
 * it through a second raw SQLite connection, to plant rows the store's own calls would not write.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "store/Billing.h"
#include "store/Store.h"
#include "support/RawSqlite.h"
#include "support/TempDir.h"

using namespace tavro;

// The rate is per hour and the duration in milliseconds: 5,400,000 ms is 1.5 h, so 120 gives 180,
// and 1,800,000 ms is 0.5 h, so 75.5 gives 37.75. A zero rate or a zero duration gives 0.
TEST(Billing, AmountMultipliesBeforeItDivides) {
  EXPECT_DOUBLE_EQ(Billing::amount(120, 5'400'000), 180);
  EXPECT_DOUBLE_EQ(Billing::amount(75.5, 1'800'000), 37.75);
  EXPECT_DOUBLE_EQ(Billing::amount(0, 1'800'000), 0);
  EXPECT_DOUBLE_EQ(Billing::amount(99, 0), 0);
  // 1 ms at 0.01 per hour: dividing first would lose the product's exactness.
  EXPECT_EQ(Billing::amount(3.6, 1'000), 3.6 * 1000 / 3'600'000.0);
}

TEST(Billing, RoundedMinutesByModeWithHalvesAwayFromZero) {
  struct Case {
    int64_t ms;
    int64_t increment;
    double up, down, nearest;
  };
  const std::vector<Case> cases = {
      {450'000, 15, 15, 0, 15},
      {1'350'000, 15, 30, 15, 30},
      {1'000'000, 15, 30, 15, 15},
      {900'000, 15, 15, 15, 15},
      {60'001, 1, 2, 1, 1},
      {-450'000, 15, 0, -15, -15},
      {1'000'000, 0, 1e6 / 6e4, 1e6 / 6e4, 1e6 / 6e4},
      {1'000'000, -5, 1e6 / 6e4, 1e6 / 6e4, 1e6 / 6e4},
  };
  // The streamed ms and increment name the failing case in the test output.
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(Billing::roundedBillableMinutes(c.ms, c.increment, RoundingMode::up), c.up)
        << c.ms << "/" << c.increment;
    EXPECT_DOUBLE_EQ(Billing::roundedBillableMinutes(c.ms, c.increment, RoundingMode::down), c.down)
        << c.ms << "/" << c.increment;
    EXPECT_DOUBLE_EQ(Billing::roundedBillableMinutes(c.ms, c.increment, RoundingMode::nearest),
                     c.nearest)
        << c.ms << "/" << c.increment;
  }
}

TEST(Billing, RateResolutionByScopeAndValidityTime) {
  auto store = Store::inMemory();
  // With no ids and an empty store, no rate is found, and the currency still comes back as USD.
  EXPECT_EQ(store->billing().resolveRate(std::nullopt, std::nullopt, std::nullopt, 0),
            (Resolved{std::nullopt, std::nullopt, "USD"}));

  const int64_t client = store->catalog().createClient("Acme", 100.0, "GBP");
  const int64_t project = store->catalog().createProject(
      {.clientId = client, .name = "Site", .billable = true, .currency = "EUR"});
  const int64_t task = store->catalog().createTask(project, "Copy");

  // No rate rows: the client's rate in the project's currency.
  EXPECT_EQ(store->billing().resolveRate(project, client, std::nullopt, 0),
            (Resolved{100.0, std::nullopt, "EUR"}));
  // A project id that names nothing falls through to the client.
  EXPECT_EQ(store->billing().resolveRate(999, client, std::nullopt, 0),
            (Resolved{100.0, std::nullopt, "GBP"}));

  store->billing().setRate(
      {.scope = RateScope::workspace, .billableRate = 50.0, .costRate = 20.0, .currency = "CHF"});
  EXPECT_EQ(store->billing().resolveRate(std::nullopt, std::nullopt, std::nullopt, 0),
            (Resolved{50.0, 20.0, "CHF"}));

  // This task row supplies no cost rate, so its cost comes from a broader scope.
  store->billing().setRate({.scope = RateScope::task,
                            .scopeId = task,
                            .billableRate = 150.0,
                            .currency = "SEK",
                            .validFrom = 1000});
  store->billing().setRate({.scope = RateScope::project,
                            .scopeId = project,
                            .billableRate = 120.0,
                            .costRate = 60.0,
                            .currency = "NOK"});
  store->billing().setRate(
      {.scope = RateScope::client, .scopeId = client, .currency = "JPY"});  // supplies nothing
  // At 1000 the task row is in force. Billable 150 and SEK come from it, and cost 60 comes from
  // the project row, which is the next scope that has one.
  EXPECT_EQ(store->billing().resolveRate(project, client, task, 1000),
            (Resolved{150.0, 60.0, "SEK"}));
  // At 999 the task row is not yet valid, so the project row supplies all three values. The client
  // row has only a currency and does not override NOK.
  EXPECT_EQ(store->billing().resolveRate(project, client, task, 999),
            (Resolved{120.0, 60.0, "NOK"}));

  // The later row of one scope applies from its own time on.
  store->billing().setRate({.scope = RateScope::project,
                            .scopeId = project,
                            .billableRate = 130.0,
                            .currency = "DKK",
                            .validFrom = 5000});
  EXPECT_EQ(store->billing().resolveRate(project, client, std::nullopt, 4999),
            (Resolved{120.0, 60.0, "NOK"}));
  // Only the row in force counts: its missing cost comes from the workspace, not from
  // the project's older row.
  EXPECT_EQ(store->billing().resolveRate(project, client, std::nullopt, 5000),
            (Resolved{130.0, 20.0, "DKK"}));

  // Without a project id no project cost rate is read; the workspace row fills it.
  EXPECT_EQ(store->billing().resolveRate(std::nullopt, client, task, 2000),
            (Resolved{150.0, 20.0, "SEK"}));

  // Here the list puts the client row first and the workspace row last. The two project rows come
  // latest validFrom first, and a row set without validFrom reads back as 0.
  auto rates = store->billing().listRates();
  ASSERT_EQ(rates.size(), 5u);
  EXPECT_EQ(rates[0].scope, RateScope::client);
  EXPECT_EQ(rates[1].validFrom, 5000);
  EXPECT_EQ(rates[2].validFrom, 0);
  EXPECT_EQ(rates[4].scope, RateScope::workspace);
  EXPECT_FALSE(rates[4].scopeId);
}

TEST(Billing, InvoiceNumbersAndStatusStamps) {
  auto store = Store::inMemory();
  // Asking twice gives the same number, so asking does not reserve it.
  EXPECT_EQ(store->billing().nextInvoiceNumber(), "INV-0001");
  EXPECT_EQ(store->billing().nextInvoiceNumber(), "INV-0001");
  const int64_t id = store->billing().createInvoice({.number = "INV-0001",
                                                     .clientId = 3,
                                                     .periodFrom = 10,
                                                     .periodTo = 20,
                                                     .subtotal = 180.5,
                                                     .currency = "EUR",
                                                     .createdMs = 100});
  ASSERT_GT(id, 0);
  for (int i = 0; i < 40; ++i)
    store->billing().createInvoice(
        {.number = "X", .clientId = 3, .currency = "USD", .createdMs = 200 + i, .notes = "n"});
  // The number follows the count of stored invoices, not their number text: 41 rows, one named
  // INV-0001 and forty named X, give INV-0042.
  EXPECT_EQ(store->billing().nextInvoiceNumber(), "INV-0042");

  auto inv = store->billing().invoice(id);
  ASSERT_TRUE(inv);
  // A new invoice starts as a draft, with its last three optional fields absent.
  EXPECT_EQ(*inv, (Invoice{id, "INV-0001", 3, 10, 20, InvoiceStatus::draft, 180.5, "EUR", 100,
                           std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_FALSE(store->billing().invoice(9999));
  // The list puts the newest createdMs first: 239 is the last of the loop's 200 + i.
  EXPECT_EQ(store->billing().listInvoices().front().createdMs, 239);

  store->billing().setInvoiceStatus(id, InvoiceStatus::sent, 1000);
  // Setting the same status again overwrites its stamp, so sentMs becomes 2000.
  store->billing().setInvoiceStatus(id, InvoiceStatus::sent, 2000);
  EXPECT_EQ(store->billing().invoice(id)->sentMs, 2000);
  store->billing().setInvoiceStatus(id, InvoiceStatus::paid, 3000);
  store->billing().setInvoiceStatus(id, InvoiceStatus::void_, 4000);
  // Going back to draft changes the status only; the sent and paid stamps set earlier stay.
  store->billing().setInvoiceStatus(id, InvoiceStatus::draft, 5000);
  inv = store->billing().invoice(id);
  EXPECT_EQ(inv->status, InvoiceStatus::draft);
  EXPECT_EQ(inv->sentMs, 2000);
  EXPECT_EQ(inv->paidMs, 3000);

  store->billing().updateInvoiceSubtotal(id, 99.25);
  EXPECT_DOUBLE_EQ(store->billing().invoice(id)->subtotal, 99.25);
}

TEST(Billing, UnknownInvoiceStatusReadsAsDraftAndNumbersGrowPastFourDigits) {
  tavro::test::TempDir dir;
  Store store(dir.file("tavro-raw.sqlite"));
  tavro::test::RawSqlite raw(dir.file("tavro-raw.sqlite"));
  // A recursive CTE inserts 9,999 invoice rows in one statement. Their status is stored as 'Sent',
  // a spelling the store does not read as sent.
  raw.exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<9999) "
      "INSERT INTO invoice (number,client_id,period_from,period_to,created_ms,status) "
      "SELECT 'X',1,0,0,i,'Sent' FROM n");
  // The four-digit padding is only a minimum width: 9,999 rows give a five-digit number.
  EXPECT_EQ(store.billing().nextInvoiceNumber(), "INV-10000");
  EXPECT_EQ(store.billing().listInvoices().front().status, InvoiceStatus::draft);
}
