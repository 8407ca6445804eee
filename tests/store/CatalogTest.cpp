/*
 * Checks the catalog side of the store: foreign keys on clients, projects and tasks; lists that
 * sort by byte order and leave out archived rows; category ordering; project hints kept as JSON;
 * per-project time totals; and archiving a client together with its projects. Each test builds its
 * own store, in memory or in a temporary file. A RawSqlite connection on the same file rewrites
 * stored hints text or adds triggers, to check what the store does when a read or a write fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/Store.h"
#include "support/RawSqlite.h"
#include "support/TempDir.h"

using namespace tavro;
using tavro::test::RawSqlite;
using tavro::test::TempDir;

namespace {

// Reduces any list of named items to their names, so a test can compare order.
template <typename T>
std::vector<std::string> names(const std::vector<T>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.name);
  return out;
}

}  // namespace

TEST(Catalog, ForeignKeysRefuseOrphansAndArchivedParentsStillAccept) {
  auto store = Store::inMemory();
  // Client 42 does not exist, so the insert is refused and returns 0, and nothing is written.
  EXPECT_EQ(store->catalog().createProject(
                {.clientId = 42, .name = "Orphan", .billable = true, .currency = "USD"}),
            0);
  EXPECT_TRUE(store->catalog().listProjects().empty());
  EXPECT_EQ(store->catalog().createTask(42, "Orphan task"), 0);

  const int64_t client = store->catalog().createClient("Acme", std::nullopt, "EUR");
  ASSERT_GT(client, 0);
  // Archiving hides the client from listClients, but projects can still be created under it.
  store->catalog().archiveClient(client);
  const int64_t project = store->catalog().createProject({.clientId = client,
                                                          .name = "Site",
                                                          .description = "web",
                                                          .billable = true,
                                                          .hourlyRate = 90.0,
                                                          .currency = "EUR"});
  ASSERT_GT(project, 0);
  EXPECT_GT(store->catalog().createTask(project, "Copy"), 0);
  EXPECT_TRUE(store->catalog().listClients().empty());
  EXPECT_EQ(names(store->catalog().listProjects()), (std::vector<std::string>{"Site"}));
}

TEST(Catalog, ListsSortByBytesAndHideArchivedRowsForGood) {
  auto store = Store::inMemory();
  for (const char* name : {"beta", "Zeta", "Émile", "alpha", "Alpha"}) {
    store->catalog().createClient(name, 100.0, "USD");
  }
  // Bytes decide the order: uppercase ASCII comes before lowercase, and É, a multi-byte UTF-8
  // sequence, sorts after all ASCII.
  EXPECT_EQ(names(store->catalog().listClients()),
            (std::vector<std::string>{"Alpha", "Zeta", "alpha", "beta", "Émile"}));
  const auto first = store->catalog().listClients()[0];
  EXPECT_EQ(first.defaultRate, 100.0);
  EXPECT_EQ(first.roundingIncrementMin, 0);
  EXPECT_EQ(first.roundingMode, RoundingMode::nearest);
  store->catalog().archiveClient(*first.id);
  // Archiving a second time, or archiving an id that names nothing, changes nothing else: four
  // clients stay listed.
  store->catalog().archiveClient(*first.id);
  store->catalog().archiveClient(9999);
  EXPECT_EQ(store->catalog().listClients().size(), 4u);

  const int64_t c = store->catalog().createClient("C", std::nullopt, "USD");
  const int64_t p = store->catalog().createProject(
      {.clientId = c, .name = "P", .billable = true, .currency = "USD"});
  for (const char* name : {"b", "B", "a"}) store->catalog().createTask(p, name);
  store->catalog().archiveProject(p);  // its tasks keep their own flags
  // Archiving the project leaves its tasks listed, in byte order B, a, b.
  EXPECT_EQ(names(store->catalog().listTasks(p)), (std::vector<std::string>{"B", "a", "b"}));
  store->catalog().archiveClient(c);

  // Seeds sit at orderings 0 to 5; equal orderings sort by name.
  store->catalog().createCategory("zz", "#000000", "", false, false, -1);
  store->catalog().createCategory("Aa", "#000000", "", false, false, 2);
  const auto cats = names(store->catalog().listCategories());
  EXPECT_EQ(cats.front(), "zz");
  EXPECT_EQ(std::vector<std::string>(cats.begin() + 3, cats.begin() + 5),
            (std::vector<std::string>{"Aa", "Admin"}));
  const auto id = store->catalog().listCategories().front().id.value();
  store->catalog().updateCategory(id, "Renamed", "#ffffff", "d", true, true);
  // The update keeps the category's ordering of -1.
  EXPECT_EQ(store->catalog().listCategories().front(),
            (Category{id, "Renamed", "#ffffff", "d", true, true, -1, false}));
  store->catalog().archiveCategory(id);
  // Once archived, the first category drops out of the descriptors, and the seed Client work
  // leads.
  EXPECT_EQ(store->catalog().categoryDescriptorsForLLM().front().name, "Client work");
}

TEST(Catalog, HintsRoundTripAndUnreadableHintsOnlyEmptyTheirOwnRow) {
  TempDir dir;
  const std::string path = dir.file("tavro-raw.sqlite");
  Store store(path);
  RawSqlite raw(path);
  const int64_t c = store.catalog().createClient("Acme", std::nullopt, "USD");
  // The duplicate api is kept, so hints read back exactly as they were given.
  const Hints hints{{"Xcode"}, {"acme.com"}, {"api", "café", "api"}, {"~/src/acme/api"}};
  const int64_t good = store.catalog().createProject(
      {.clientId = c, .name = "Good", .billable = true, .currency = "USD", .hints = hints});
  const int64_t bad = store.catalog().createProject(
      {.clientId = c, .name = "Bad", .billable = true, .currency = "USD", .hints = hints});
  // The stored text names only three of the four lists, so this row reads as empty hints while the
  // other row still reads fully.
  raw.exec(
      "UPDATE project SET hints_json='{\"appNames\":[],\"domains\":[],\"keywords\":[\"k\"]}' "
      "WHERE id=" +
      std::to_string(bad));

  auto projects = store.catalog().listProjects();
  ASSERT_EQ(projects.size(), 2u);
  // Bad sorts before Good by name, which puts the broken row at index 0.
  EXPECT_EQ(projects[0].name, "Bad");
  EXPECT_EQ(projects[0].hints, Hints{});
  EXPECT_EQ(projects[1].hints, hints);

  // Updating the project keeps its hints and client; updating hints changes nothing else.
  store.catalog().updateProject({.id = good,
                                 .name = "Good 2",
                                 .description = "d",
                                 .billable = false,
                                 .hourlyRate = 80.0,
                                 .costRate = 30.0,
                                 .currency = "EUR",
                                 .budgetHours = 10.0,
                                 .fixedFee = 500.0});
  // The update was given neither client nor hints, and both keep their stored values.
  auto p = store.catalog().listProjects()[1];
  EXPECT_EQ(p, (Project{good, c, "Good 2", std::string("d"), false, 80.0, 30.0, "EUR", 10.0, 500.0,
                        hints, false}));
  // The 0xFF byte is stored as the UTF-8 replacement character, as it is for block evidence.
  const Hints next{{}, {}, {"bad \xFF byte"}, {}};
  store.catalog().updateProjectHints(good, next);
  p = store.catalog().listProjects()[1];
  EXPECT_EQ(p.name, "Good 2");
  EXPECT_EQ(p.hints.keywords, (std::vector<std::string>{"bad \xEF\xBF\xBD byte"}));

  store.catalog().updateClient({.id = c,
                                .name = "Acme Ltd",
                                .defaultRate = 150.0,
                                .currency = "GBP",
                                .roundingIncrementMin = 15,
                                .roundingMode = RoundingMode::up});
  // The client update sets its name, rate, currency and rounding, and leaves it unarchived.
  EXPECT_EQ(store.catalog().listClients()[0],
            (Client{c, "Acme Ltd", 150.0, "GBP", 15, RoundingMode::up, false}));
}

TEST(Catalog, ProjectTotalsSumEveryStatusAndOnlyBillableOnes) {
  auto store = Store::inMemory();
  EXPECT_TRUE(store->catalog().projectTotals().empty());
  // Each block gets only a project, a duration, a billable flag and a status; no times are needed
  // for the totals.
  auto add = [&](std::optional<int64_t> project, int64_t ms, bool billable, BlockStatus status) {
    WorkBlock b;
    b.projectId = project;
    b.durationMs = ms;
    b.billable = billable;
    b.status = status;
    store->blocks().insertBlock(b);
  };
  add(1, 1000, true, BlockStatus::suggested);
  add(1, 2000, false, BlockStatus::excluded);
  add(1, 4000, true, BlockStatus::invoiced);
  add(2, 500, false, BlockStatus::approved);
  add(std::nullopt, 9999, true, BlockStatus::confirmed);
  // Project 1 sums all three statuses, excluded and invoiced included: 1000 + 2000 + 4000 = 7000.
  // Its billableMs sums only the billable blocks: 1000 + 4000 = 5000. The block with no project
  // gives no total, and the order is not relied on, so the test sorts by project.
  auto totals = store->catalog().projectTotals();
  std::sort(totals.begin(), totals.end(),
            [](const auto& a, const auto& b) { return a.projectId < b.projectId; });
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_EQ(totals[0].projectId, 1);
  EXPECT_EQ(totals[0].ms, 7000);
  EXPECT_EQ(totals[0].billableMs, 5000);
  EXPECT_EQ(totals[1].ms, 500);
  EXPECT_EQ(totals[1].billableMs, 0);
}

TEST(Catalog, ArchivingAClientTakesItsProjectsAlongOrNothingAtAll) {
  TempDir dir;
  const std::string path = dir.file("tavro-archive.sqlite");
  Store store(path);
  RawSqlite raw(path);
  const int64_t acme = store.catalog().createClient("Acme", std::nullopt, "USD");
  const int64_t beta = store.catalog().createClient("Beta", std::nullopt, "USD");
  for (const auto& [client, name] : {std::pair{acme, "A1"}, {acme, "A2"}, {beta, "B1"}}) {
    store.catalog().createProject({.clientId = client, .name = name, .currency = "USD"});
  }

  // A project write that fails undoes the client's flag too.
  raw.exec(
      "CREATE TRIGGER refuse BEFORE UPDATE OF archived ON project BEGIN SELECT RAISE(ABORT, "
      "'no'); END");
  // The trigger refuses the projects' archived update, and the call returns false with the client
  // still listed, so the client and its projects are archived in one transaction.
  EXPECT_FALSE(store.catalog().archiveClient(acme));
  EXPECT_EQ(names(store.catalog().listClients()), (std::vector<std::string>{"Acme", "Beta"}));

  raw.exec("DROP TRIGGER refuse");
  EXPECT_TRUE(store.catalog().archiveClient(acme));
  EXPECT_EQ(names(store.catalog().listClients()), (std::vector<std::string>{"Beta"}));
  // Only Acme's projects go with it; Beta's B1 stays listed.
  EXPECT_EQ(names(store.catalog().listProjects()), (std::vector<std::string>{"B1"}));
}

TEST(Catalog, HintsHandedBackAsTheyWereReadLeaveTheStoredTextAlone) {
  TempDir dir;
  const std::string path = dir.file("tavro-hints.sqlite");
  Store store(path);
  RawSqlite raw(path);
  const int64_t c = store.catalog().createClient("Acme", std::nullopt, "USD");
  const int64_t p = store.catalog().createProject(
      {.clientId = c, .name = "P", .currency = "USD", .hints = Hints{{}, {}, {"k"}, {}}});
  // The text lacks two of the four lists, so it reads as empty hints.
  const std::string unreadable = R"({"appNames":["Xcode"],"keywords":["k"]})";
  raw.exec("UPDATE project SET hints_json='" + unreadable + "' WHERE id=" + std::to_string(p));
  auto storedText = [&] {
    return raw.one("SELECT hints_json FROM project WHERE id=" + std::to_string(p));
  };

  // Read as no hints, and handed back so: the text stays.
  const Hints shown = store.catalog().listProjects()[0].hints;
  EXPECT_EQ(shown, Hints{});
  // Hints handed back equal to what was read do not overwrite the stored text, even though that
  // text could not be read.
  EXPECT_TRUE(store.catalog().updateProjectHints(p, shown));
  EXPECT_EQ(storedText(), unreadable);

  // Changed hints replace it.
  EXPECT_TRUE(store.catalog().updateProjectHints(p, Hints{{}, {}, {"new"}, {}}));
  EXPECT_EQ(store.catalog().listProjects()[0].hints.keywords, (std::vector<std::string>{"new"}));
}
