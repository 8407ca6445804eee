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

template <typename T>
std::vector<std::string> names(const std::vector<T>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.name);
  return out;
}

}  // namespace

TEST(Catalog, ForeignKeysRefuseOrphansAndArchivedParentsStillAccept) {
  auto store = Store::inMemory();
  EXPECT_EQ(store->createProject(42, "Orphan", std::nullopt, true, std::nullopt, "USD", Hints{}),
            0);
  EXPECT_TRUE(store->listProjects().empty());
  EXPECT_EQ(store->createTask(42, "Orphan task"), 0);

  const int64_t client = store->createClient("Acme", std::nullopt, "EUR");
  ASSERT_GT(client, 0);
  store->archiveClient(client);
  const int64_t project =
      store->createProject(client, "Site", std::string("web"), true, 90.0, "EUR", Hints{});
  ASSERT_GT(project, 0);
  EXPECT_GT(store->createTask(project, "Copy"), 0);
  EXPECT_TRUE(store->listClients().empty());
  EXPECT_EQ(names(store->listProjects()), (std::vector<std::string>{"Site"}));
}

TEST(Catalog, ListsSortByBytesAndHideArchivedRowsForGood) {
  auto store = Store::inMemory();
  for (const char* name : {"beta", "Zeta", "Émile", "alpha", "Alpha"}) {
    store->createClient(name, 100.0, "USD");
  }
  EXPECT_EQ(names(store->listClients()),
            (std::vector<std::string>{"Alpha", "Zeta", "alpha", "beta", "Émile"}));
  const auto first = store->listClients()[0];
  EXPECT_EQ(first.defaultRate, 100.0);
  EXPECT_EQ(first.roundingIncrementMin, 0);
  EXPECT_EQ(first.roundingMode, "nearest");
  store->archiveClient(*first.id);
  store->archiveClient(*first.id);
  store->archiveClient(9999);
  EXPECT_EQ(store->listClients().size(), 4u);

  const int64_t c = store->createClient("C", std::nullopt, "USD");
  const int64_t p = store->createProject(c, "P", std::nullopt, true, std::nullopt, "USD", Hints{});
  for (const char* name : {"b", "B", "a"}) store->createTask(p, name);
  store->archiveProject(p);  // its tasks keep their own flags
  EXPECT_EQ(names(store->listTasks(p)), (std::vector<std::string>{"B", "a", "b"}));
  store->archiveClient(c);

  // Seeds sit at orderings 0 to 5; equal orderings sort by name.
  store->createCategory("zz", "#000000", "", false, false, -1);
  store->createCategory("Aa", "#000000", "", false, false, 2);
  const auto cats = names(store->listCategories());
  EXPECT_EQ(cats.front(), "zz");
  EXPECT_EQ(std::vector<std::string>(cats.begin() + 3, cats.begin() + 5),
            (std::vector<std::string>{"Aa", "Admin"}));
  const auto id = store->listCategories().front().id.value();
  store->updateCategory(id, "Renamed", "#ffffff", "d", true, true);
  EXPECT_EQ(store->listCategories().front(),
            (Category{id, "Renamed", "#ffffff", "d", true, true, -1, false}));
  store->archiveCategory(id);
  EXPECT_EQ(store->categoryDescriptorsForLLM().front().name, "Client work");
}

TEST(Catalog, HintsRoundTripAndUnreadableHintsOnlyEmptyTheirOwnRow) {
  TempDir dir;
  const std::string path = dir.file("tavro-raw.sqlite");
  Store store(path);
  RawSqlite raw(path);
  const int64_t c = store.createClient("Acme", std::nullopt, "USD");
  const Hints hints{{"Xcode"}, {"acme.com"}, {"api", "café", "api"}, {"~/src/acme/api"}};
  const int64_t good =
      store.createProject(c, "Good", std::nullopt, true, std::nullopt, "USD", hints);
  const int64_t bad = store.createProject(c, "Bad", std::nullopt, true, std::nullopt, "USD", hints);
  raw.exec(
      "UPDATE project SET hints_json='{\"appNames\":[],\"domains\":[],\"keywords\":[\"k\"]}' "
      "WHERE id=" +
      std::to_string(bad));

  auto projects = store.listProjects();
  ASSERT_EQ(projects.size(), 2u);
  EXPECT_EQ(projects[0].name, "Bad");
  EXPECT_EQ(projects[0].hints, Hints{});
  EXPECT_EQ(projects[1].hints, hints);

  // Updating the project keeps its hints and client; updating hints changes nothing else.
  store.updateProject(good, "Good 2", std::string("d"), false, 80.0, 30.0, "EUR", 10.0, 500.0);
  auto p = store.listProjects()[1];
  EXPECT_EQ(p, (Project{good, c, "Good 2", std::string("d"), false, 80.0, 30.0, "EUR", 10.0, 500.0,
                        hints, false}));
  const Hints next{{}, {}, {"bad \xFF byte"}, {}};
  store.updateProjectHints(good, next);
  p = store.listProjects()[1];
  EXPECT_EQ(p.name, "Good 2");
  EXPECT_EQ(p.hints.keywords, (std::vector<std::string>{"bad \xEF\xBF\xBD byte"}));

  store.updateClient(c, "Acme Ltd", 150.0, "GBP", 15, "up");
  EXPECT_EQ(store.listClients()[0], (Client{c, "Acme Ltd", 150.0, "GBP", 15, "up", false}));
}

TEST(Catalog, ProjectTotalsSumEveryStatusAndOnlyBillableOnes) {
  auto store = Store::inMemory();
  EXPECT_TRUE(store->projectTotals().empty());
  auto add = [&](std::optional<int64_t> project, int64_t ms, bool billable, BlockStatus status) {
    WorkBlock b;
    b.projectId = project;
    b.durationMs = ms;
    b.billable = billable;
    b.status = status;
    store->insertBlock(b);
  };
  add(1, 1000, true, BlockStatus::suggested);
  add(1, 2000, false, BlockStatus::excluded);
  add(1, 4000, true, BlockStatus::invoiced);
  add(2, 500, false, BlockStatus::approved);
  add(std::nullopt, 9999, true, BlockStatus::confirmed);
  auto totals = store->projectTotals();
  std::sort(totals.begin(), totals.end(),
            [](const auto& a, const auto& b) { return a.projectId < b.projectId; });
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_EQ(totals[0].projectId, 1);
  EXPECT_EQ(totals[0].ms, 7000);
  EXPECT_EQ(totals[0].billableMs, 5000);
  EXPECT_EQ(totals[1].ms, 500);
  EXPECT_EQ(totals[1].billableMs, 0);
}
