/*
 * Checks what opening a Store does to a database file and how its settings, caches and aliases
 * behave. Tests open a Store on a file in a temporary folder, which creates or upgrades the schema
 * and runs seeds and one-time fixes, then close it. A separate RawSqlite connection then inspects
 * tables, indexes, query plans and rows directly. Other tests cover files that cannot be opened or
 * written, lock contention with a second connection, the single stderr line written per failure,
 * and independent in-memory stores.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "store/Store.h"
#include "support/RawSqlite.h"
#include "support/ReadOnlyPath.h"
#include "support/TempDir.h"

using namespace tavro;
using tavro::test::RawSqlite;
using tavro::test::TempDir;

namespace {

// The keys every new file is seeded with as prior rules, in id order. The purge test expects this
// count, 19, after a reseed.
const std::vector<std::string> kPriorRules = {
    "youtube", "netflix",   "twitch",   "hulu",      "disneyplus", "primevideo", "hbomax",
    "tiktok",  "instagram", "facebook", "reddit",    "espn",       "formula1",   "itch.io",
    "steam",   "9gag",      "imgur",    "pinterest", "spotify"};

// Every row of every table, to show that an operation changed nothing.
std::vector<std::string> dump(RawSqlite& db) {
  std::vector<std::string> out;
  // Tables are taken by name and rows by rowid, so two dumps of unchanged content compare equal
  // line by line.
  for (const auto& table :
       db.query("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")) {
    out.push_back("# " + table);
    for (auto& row : db.query("SELECT * FROM " + table + " ORDER BY rowid")) out.push_back(row);
  }
  // The schema text is included too, so a rewritten index or trigger shows up even when no row
  // changed.
  for (auto& s : db.query("SELECT type, name, sql FROM sqlite_master ORDER BY name")) {
    out.push_back(s);
  }
  return out;
}

std::vector<std::string> columns(RawSqlite& db, const std::string& table) {
  std::vector<std::string> out;
  for (const auto& row : db.query("SELECT name FROM pragma_table_info('" + table + "')")) {
    out.push_back(row);
  }
  return out;
}

}  // namespace

TEST(StoreSetup, NewFileHasSchemaSeedsAndFixes) {
  TempDir dir;
  const std::string path = dir.file("tavro-raw.sqlite");
  {
    Store store(path);
    EXPECT_FALSE(store.isInMemory());
  }

  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // A new file is readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  RawSqlite db(path);
  EXPECT_EQ(
      db.query("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"),
      (std::vector<std::string>{"activity_rule", "activity_suggestion", "category", "client",
                                "day_intent", "invoice", "overview_hour", "overview_name",
                                "overview_stale", "project", "project_alias", "rate", "raw_capture",
                                "screenshot", "setting", "synth_cache", "task", "work_block"}));
  // `sql IS NOT NULL` leaves out indexes SQLite makes on its own for UNIQUE and primary key
  // constraints, whose sql is null.
  EXPECT_EQ(db.query("SELECT name || ' ' || tbl_name FROM sqlite_master WHERE type='index' "
                     "AND sql IS NOT NULL ORDER BY name"),
            (std::vector<std::string>{
                "idx_raw_capture_ts raw_capture", "idx_screenshot_overview screenshot",
                "idx_screenshot_ts screenshot", "idx_screenshot_waiting screenshot",
                "idx_work_block_invoice work_block", "idx_work_block_time work_block",
                "idx_work_block_totals work_block"}));
  EXPECT_EQ(columns(db, "work_block"),
            (std::vector<std::string>{
                "id", "project_id", "start_ms", "end_ms", "duration_ms", "summary", "evidence_json",
                "billable", "confidence", "status", "source", "task_id", "category",
                "rate_snapshot", "cost_snapshot", "amount", "currency", "locked", "invoice_id"}));
  EXPECT_EQ(columns(db, "screenshot"),
            (std::vector<std::string>{"id", "ts", "path", "signals", "category", "description",
                                      "estimated_at", "attempts", "ocr_text", "content"}));
  EXPECT_EQ(columns(db, "client"),
            (std::vector<std::string>{"id", "name", "default_rate", "currency", "archived",
                                      "rounding_increment_min", "rounding_mode"}));

  EXPECT_EQ(db.query("SELECT ordering, name, color, billable_default, is_idle, archived "
                     "FROM category ORDER BY ordering"),
            (std::vector<std::string>{"0|Client work|#5e6ad2|1|0|0", "1|Internal|#27a644|0|0|0",
                                      "2|Admin|#f2c94c|0|0|0", "3|Comms|#56ccf2|1|0|0",
                                      "4|Break|#8a8f98|0|1|0", "5|Personal|#8a8f98|0|0|0"}));
  // Casting to BLOB makes length count bytes rather than characters.
  EXPECT_EQ(db.one("SELECT length(CAST(details AS BLOB)) FROM category WHERE name='Break'"), "49");
  EXPECT_EQ(db.one("SELECT details FROM category WHERE name='Personal'"),
            "Non-work personal time even when active: video, streaming, music, games, social "
            "media, sports, shopping, and personal browsing \u2014 not billable.");

  std::vector<std::string> rules;
  // Every prior rule is seeded as Personal, not billable, with no hits and updated_ms 0.
  for (const auto& r : kPriorRules) rules.push_back(r + "|Personal|0|prior|0|0");
  EXPECT_EQ(db.query("SELECT match_value, category, billable, source, hits, updated_ms "
                     "FROM activity_rule ORDER BY id"),
            rules);
  // A new file records both one-time fixes as done, so neither runs again on it.
  EXPECT_EQ(db.query("SELECT key || '=' || value FROM setting ORDER BY key"),
            (std::vector<std::string>{"learned_rules_purged_v1=1", "personal_seeded=1"}));
}

TEST(StoreSetup, ReopeningChangesNothing) {
  TempDir dir;
  const std::string path = dir.file("db.sqlite");
  {
    Store store(path);
    // A user setting is written so the reopen has real data to leave alone.
    store.settings().setSetting("appearance", "dark");
  }
  std::vector<std::string> before;
  {
    RawSqlite db(path);
    before = dump(db);
  }
  { Store again(path); }
  RawSqlite db(path);
  // The second open must change no row and no schema text.
  EXPECT_EQ(dump(db), before);
}

// Years of frames and blocks: a read that falls back to scanning a table or sorting its
// rows costs a page its budget, so each finds its rows through its index, in order.
TEST(StoreSetup, LongHistoryReadsUseTheirIndexAndNeverSort) {
  TempDir dir;
  const std::string path = dir.file("plans.sqlite");
  { Store store(path); }
  RawSqlite db(path);
  struct Case {
    const char* index;
    const char* sql;
  };
  // Each statement is one the store's pages run over long histories. Its plan must name the given
  // index; for overview_hour it must name the INTEGER PRIMARY KEY, which means hour_ms is the
  // table's rowid.
  const Case cases[] = {
      {"idx_work_block_totals",
       "SELECT project_id, SUM(duration_ms), SUM(CASE WHEN billable=1 THEN duration_ms ELSE 0 "
       "END) FROM work_block WHERE project_id IS NOT NULL GROUP BY project_id"},
      {"idx_work_block_time",
       "SELECT * FROM work_block WHERE start_ms < ? AND end_ms > ? ORDER BY start_ms DESC"},
      {"idx_work_block_time",
       "SELECT * FROM work_block WHERE start_ms>=? AND start_ms<? ORDER BY start_ms DESC"},
      {"idx_work_block_invoice", "SELECT * FROM work_block WHERE invoice_id=? ORDER BY start_ms"},
      {"idx_work_block_time",
       "DELETE FROM work_block WHERE start_ms>=? AND start_ms<? AND status='suggested' AND "
       "source='cascade'"},
      {"idx_work_block_time",
       "SELECT start_ms,end_ms FROM work_block WHERE start_ms<? AND end_ms>? AND NOT "
       "(start_ms>=? AND start_ms<? AND status='suggested' AND source='cascade')"},
      {"idx_screenshot_waiting",
       "SELECT id, path, signals FROM screenshot WHERE estimated_at IS NULL ORDER BY ts LIMIT 1"},
      {"COVERING INDEX idx_screenshot_waiting",
       "SELECT COUNT(*) FROM screenshot WHERE ts>=? AND ts<? AND estimated_at IS NULL"},
      {"INTEGER PRIMARY KEY",
       "SELECT hour_ms, frames FROM overview_hour WHERE hour_ms>=? AND hour_ms<? ORDER BY "
       "hour_ms"},
      {"COVERING INDEX idx_screenshot_overview",
       "SELECT ts, category, signals FROM screenshot WHERE ts>=? AND ts<? AND estimated_at IS "
       "NOT NULL AND category IS NOT NULL ORDER BY ts, category, signals, estimated_at, id"},
  };
  for (const auto& c : cases) {
    std::string plan;
    // EXPLAIN accepts unbound ? parameters. "TEMP B-TREE" is how SQLite's plan shows a sort or
    // grouping done in a temporary tree rather than read in index order.
    for (const auto& row : db.query(std::string("EXPLAIN QUERY PLAN ") + c.sql)) plan += row + "\n";
    EXPECT_NE(plan.find(c.index), std::string::npos) << c.sql << "\n" << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << c.sql << "\n" << plan;
  }
}

TEST(StoreSetup, UpgradesAnOlderFileKeepingItsRows) {
  TempDir dir;
  const std::string path = dir.file("old.sqlite");
  {
    RawSqlite db(path);
    // An older layout lacking the later columns, with one row in each of work_block, screenshot
    // and client.
    db.exec(
        "CREATE TABLE work_block (id INTEGER PRIMARY KEY, project_id INTEGER, "
        "start_ms INTEGER NOT NULL, end_ms INTEGER NOT NULL, duration_ms INTEGER NOT NULL, "
        "summary TEXT NOT NULL, evidence_json TEXT NOT NULL DEFAULT '[]', "
        "billable INTEGER NOT NULL DEFAULT 1, confidence REAL NOT NULL DEFAULT 0, "
        "status TEXT NOT NULL DEFAULT 'suggested', source TEXT NOT NULL DEFAULT 'cascade')");
    db.exec(
        "INSERT INTO work_block (start_ms, end_ms, duration_ms, summary) "
        "VALUES (1, 2, 1, 'kept')");
    db.exec(
        "CREATE TABLE screenshot (id INTEGER PRIMARY KEY, ts INTEGER NOT NULL, "
        "path TEXT NOT NULL)");
    db.exec("INSERT INTO screenshot (ts, path) VALUES (5, '/x.png')");
    db.exec(
        "CREATE TABLE raw_capture (id INTEGER PRIMARY KEY, app TEXT NOT NULL, title TEXT, "
        "ts INTEGER NOT NULL)");
    db.exec(
        "CREATE TABLE client (id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
        "default_rate REAL, currency TEXT NOT NULL DEFAULT 'USD', "
        "archived INTEGER NOT NULL DEFAULT 0)");
    db.exec("INSERT INTO client (name, default_rate) VALUES ('Acme', 120.5)");
  }
  { Store store(path); }
  RawSqlite db(path);
  // Added columns fill existing rows with their defaults: locked 0, invoice and task null, signals
  // empty, attempts 0, rounding 0 and nearest.
  EXPECT_EQ(db.one("SELECT summary, locked, invoice_id IS NULL, task_id IS NULL FROM work_block"),
            "kept|0|1|1");
  EXPECT_EQ(db.one("SELECT ts, path, signals, attempts, content IS NULL FROM screenshot"),
            "5|/x.png||0|1");
  EXPECT_EQ(db.one("SELECT name, default_rate, rounding_increment_min, rounding_mode FROM client"),
            "Acme|120.5|0|nearest");
  // Missing columns are appended at the end. The project table did not exist and is created whole,
  // ending in fixed_fee.
  EXPECT_EQ(columns(db, "raw_capture").back(), "repo");
  EXPECT_EQ(columns(db, "project").back(), "fixed_fee");
}

TEST(StoreSetup, AColumnThatCannotBeAddedFailsTheOpen) {
  TempDir dir;
  const std::string path = dir.file("view.sqlite");
  {
    // A view stands where the client table should be: its missing columns cannot be added.
    RawSqlite db(path);
    db.exec(
        "CREATE VIEW client AS SELECT 1 AS id, 'x' AS name, NULL AS default_rate, "
        "'USD' AS currency, 0 AS archived");
  }
  // Adding a column to a view is an error, and the open reports it as DatabaseError instead of
  // carrying on.
  EXPECT_THROW(Store store(path), DatabaseError);
}

// Each case starts from a fully set-up file with categories and settings emptied, applies its
// setup, then reopens. Personal is added one above the highest ordering unless a category of that
// name in any letter case exists. The fix runs unless the setting holds exactly '1', and every
// case ends with it set to '1'.
TEST(StoreSetup, PersonalCategoryFix) {
  struct Case {
    const char* name;
    std::vector<std::string> setup;
    std::vector<std::string> expected;  // ordering|name of every category
  } cases[] = {
      {"added one above the highest ordering",
       {"INSERT INTO category (name, ordering) VALUES ('Work', 3), ('Play', 7)"},
       {"3|Work", "7|Play", "8|Personal"}},
      {"an existing category in capitals counts",
       {"INSERT INTO category (name, ordering) VALUES ('PERSONAL', 2)"},
       {"2|PERSONAL"}},
      {"runs again when the setting holds another text",
       {"INSERT INTO category (name, ordering) VALUES ('Work', 1)",
        "INSERT INTO setting (key, value) VALUES ('personal_seeded', 'true')"},
       {"1|Work", "2|Personal"}},
      {"never again once done",
       {"INSERT INTO category (name, ordering) VALUES ('Work', 1)",
        "INSERT INTO setting (key, value) VALUES ('personal_seeded', '1')"},
       {"1|Work"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.file("p.sqlite");
    {
      // The Store and the raw connection both close at the end of this block, before the reopen.
      Store fresh(path);  // creates the schema
      RawSqlite db(path);
      db.exec("DELETE FROM category");
      db.exec("DELETE FROM setting");
      for (const auto& sql : c.setup) db.exec(sql);
    }
    { Store store(path); }
    RawSqlite db(path);
    EXPECT_EQ(db.query("SELECT ordering || '|' || name FROM category ORDER BY ordering"),
              c.expected)
        << c.name;
    EXPECT_EQ(db.one("SELECT value FROM setting WHERE key='personal_seeded'"), "1") << c.name;
  }
}

TEST(StoreSetup, PriorRulesAndTheLearnedRulePurge) {
  TempDir dir;
  const std::string path = dir.file("r.sqlite");
  { Store store(path); }
  {
    // A database from before the purge: only learned rules, the purge never ran.
    RawSqlite db(path);
    db.exec("DELETE FROM activity_rule");
    db.exec("DELETE FROM setting WHERE key='learned_rules_purged_v1'");
    db.exec(
        "INSERT INTO activity_rule (match_value, category, source) "
        "VALUES ('figma', 'Client work', 'learned')");
  }
  { Store store(path); }
  {
    RawSqlite db(path);
    // This open removes the learned row and adds no prior rules, leaving the table empty, and
    // marks the purge as done.
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM activity_rule"), "0");
    EXPECT_EQ(db.one("SELECT value FROM setting WHERE key='learned_rules_purged_v1'"), "1");
    db.exec(
        "INSERT INTO activity_rule (match_value, category, source) "
        "VALUES ('slack', 'Comms', 'learned')");
  }
  { Store store(path); }  // learned rules written after the purge stay; no reseed
  {
    RawSqlite db(path);
    // With the purge marked done, the learned rule written afterwards survives the reopen.
    EXPECT_EQ(db.query("SELECT match_value FROM activity_rule"), std::vector<std::string>{"slack"});
    db.exec("DELETE FROM activity_rule");
  }
  { Store store(path); }  // a user who deleted every rule finds the prior rules again
  RawSqlite db(path);
  // All 19 prior rules return, each with source prior.
  EXPECT_EQ(db.one("SELECT COUNT(*) || ' ' || MIN(source) FROM activity_rule"), "19 prior");
}

TEST(StoreSetup, AFailingSeedLeavesNoPartialSet) {
  TempDir dir;
  const std::string path = dir.file("s.sqlite");
  {
    Store fresh(path);
    RawSqlite db(path);
    db.exec("DELETE FROM category");
    // The trigger refuses the third seeded category, after two earlier ones would already have
    // been inserted.
    db.exec(
        "CREATE TRIGGER refuse_admin BEFORE INSERT ON category WHEN NEW.name='Admin' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }
  EXPECT_THROW(Store store(path), DatabaseError);
  {
    RawSqlite db(path);
    // The failed open leaves no category at all, so the inserts before the refused one did not
    // stay.
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM category"), "0");
    db.exec("DROP TRIGGER refuse_admin");
  }
  { Store store(path); }
  RawSqlite db(path);
  // "Personal" was added at the first open already; the categories seed runs whole.
  EXPECT_EQ(db.one("SELECT group_concat(name, ',') FROM (SELECT name FROM category "
                   "ORDER BY ordering)"),
            "Client work,Internal,Admin,Comms,Break");
}

TEST(StoreSetup, UnusableFilesFailTheOpen) {
  TempDir dir;
  {
    std::ofstream junk(dir.file("junk.sqlite"));
    junk << "this is not a database, just some text that is long enough to look like a header";
  }
  std::filesystem::create_directory(dir.file("folder.sqlite"));
  for (const std::string& path :
       {dir.file("junk.sqlite"), dir.file("folder.sqlite"), dir.file("missing/db.sqlite")}) {
    EXPECT_THROW(Store store(path), DatabaseError) << path;
  }
}

// Everything written to a file that takes no writes would be lost at quit: the open fails
// instead, and leaves the file and its folder as they were.
TEST(StoreSetup, AFileOrFolderThatRefusesWritesFailsTheOpen) {
  // Runs once with the file itself refusing writes and once with its folder refusing them.
  for (const bool folder : {false, true}) {
    TempDir dir;
    const std::string path = dir.file("tavro-raw.sqlite");
    { Store(path).settings().setSetting("kept", "yes"); }
    {
      tavro::test::ReadOnlyPath readOnly(folder ? dir.path() : path);
      // ReadOnlyPath sets works to false when it cannot make the path refuse writes, and then the
      // case is skipped rather than failed.
      if (!readOnly.works) GTEST_SKIP() << "cannot make a path refuse writes here";
      EXPECT_THROW(Store store(path), DatabaseError) << (folder ? "folder" : "file");
      // The failed open leaves no rollback journal behind.
      EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    }
    RawSqlite db(path);
    EXPECT_EQ(db.one("SELECT value FROM setting WHERE key='kept'"), "yes");
    // The setting written earlier is intact, and no table named tavro_write_check is left in the
    // file.
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM sqlite_master WHERE name='tavro_write_check'"), "0");
  }
}

TEST(StoreSetup, InMemoryStoresAreSeededAndIndependent) {
  auto a = Store::inMemory();
  auto b = Store::inMemory();
  EXPECT_TRUE(a->isInMemory());
  a->settings().setSetting("k", "a");
  EXPECT_EQ(a->settings().setting("k"), "a");
  // Each in-memory store has its own data, yet each is seeded, as personal_seeded shows.
  EXPECT_EQ(b->settings().setting("k"), std::nullopt);
  EXPECT_EQ(b->settings().setting("personal_seeded"), "1");
}

TEST(StoreSettings, SettingsCacheIntentsAndAliases) {
  auto store = Store::inMemory();
  EXPECT_EQ(store->settings().setting("never"), std::nullopt);
  store->settings().setSetting("empty", "");
  // An empty value is stored and read back as empty text, not as absent.
  EXPECT_EQ(store->settings().setting("empty"), "");
  store->settings().setSetting("mode", "proxy");
  store->settings().setSetting("mode", "byo_key");
  EXPECT_EQ(store->settings().setting("mode"), "byo_key");

  store->settings().putSynthCache(100, 3, 90, "{\"a\":1}", 1);
  // A second put for the same key replaces frame count, newest time and summary.
  store->settings().putSynthCache(100, 4, 95, "{\"a\":2}", 2);
  auto entry = store->settings().synthCache(100);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->frameCount, 4);
  EXPECT_EQ(entry->newestTs, 95);
  EXPECT_EQ(entry->summaryJSON, "{\"a\":2}");
  EXPECT_EQ(store->settings().synthCache(101), std::nullopt);
  store->settings().clearSynthCache();
  EXPECT_EQ(store->settings().synthCache(100), std::nullopt);

  EXPECT_EQ(store->settings().dayIntent("2026-12-14"), std::nullopt);
  store->settings().setDayIntent("2026-12-14", "ship", 1);
  store->settings().setDayIntent("2026-12-14", "ship it", 2);
  EXPECT_EQ(store->settings().dayIntent("2026-12-14"), "ship it");

  // Alias and canonical are trimmed of surrounding white space before they are stored.
  store->catalog().setProjectAlias("  Acme Web \n", " Acme ", 1);
  ASSERT_EQ(store->catalog().projectAliases().size(), 1u);
  EXPECT_EQ(store->catalog().projectAliases()[0].alias, "Acme Web");
  EXPECT_EQ(store->catalog().projectAliases()[0].canonical, "Acme");
  store->catalog().setProjectAlias("ACME WEB", "Acme Corp", 2);  // same row, alias text kept
  ASSERT_EQ(store->catalog().projectAliases().size(), 1u);
  EXPECT_EQ(store->catalog().projectAliases()[0].alias, "Acme Web");
  EXPECT_EQ(store->catalog().projectAliases()[0].canonical, "Acme Corp");
  store->catalog().setProjectAlias(" \t", "Nothing", 3);  // white space only: nothing happens
  EXPECT_EQ(store->catalog().projectAliases().size(), 1u);
  store->catalog().setProjectAlias("acme web", "", 4);  // empty canonical deletes, case-blind
  EXPECT_TRUE(store->catalog().projectAliases().empty());
  // An alias equal to its name as text deletes it, whichever way its accents are encoded.
  const std::string composed = "Caf\u00e9";
  const std::string decomposed = "Cafe\u0301";
  for (const auto& [alias, canonical] : std::vector<std::pair<std::string, std::string>>{
           {"Beta", "Beta"}, {composed, decomposed}, {decomposed, composed}}) {
    // A row is made first, so the next call has something to delete.
    store->catalog().setProjectAlias(alias, "Other", 5);
    ASSERT_EQ(store->catalog().projectAliases().size(), 1u) << alias;
    store->catalog().setProjectAlias(alias, canonical, 6);
    EXPECT_TRUE(store->catalog().projectAliases().empty()) << alias << " -> " << canonical;
  }
}

TEST(StoreSettings, ALockedDatabaseFailsAfterTheBusyTimeOutAndLosesNothing) {
  TempDir dir;
  const std::string path = dir.file("locked.sqlite");
  // The 200 ms busy timeout is how long each call waits for the lock before giving up.
  Store store(path, std::chrono::milliseconds(200));
  store.settings().setSetting("kept", "yes");
  RawSqlite other(path);
  other.exec("BEGIN EXCLUSIVE");
  // While the other connection holds an exclusive lock, the read gives up. The write that follows
  // is not stored, as the read after COMMIT shows.
  EXPECT_EQ(store.settings().setting("kept"), std::nullopt);  // the read gives up
  store.settings().setSetting("lost", "1");
  other.exec("COMMIT");
  EXPECT_EQ(store.settings().setting("kept"), "yes");
  EXPECT_EQ(store.settings().setting("lost"), std::nullopt);
}

// Another process reading the file (a backup, the sqlite3 shell) holds its read lock for a
// while; a write waits for it instead of being lost.
TEST(StoreSettings, AWriteWaitsWhileAnotherConnectionHoldsARead) {
  TempDir dir;
  const std::string path = dir.file("busy.sqlite");
  Store store(path);
  RawSqlite reader(path);
  reader.exec("BEGIN");
  // The count of 2 is the two settings seeded on a new file. Reading inside BEGIN keeps the shared
  // lock until COMMIT.
  ASSERT_EQ(reader.one("SELECT COUNT(*) FROM setting"), "2");  // holds the read lock
  std::thread finish([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    reader.exec("COMMIT");
  });
  // This call must wait out the reader's 300 ms under the store's default busy timeout, then
  // report success.
  const bool written = store.settings().setSetting("appearance", "dark");
  finish.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(store.settings().setting("appearance"), "dark");
  EXPECT_EQ(reader.one("SELECT value FROM setting WHERE key='appearance'"), "dark");
}

TEST(StoreSettings, AFailureIsLoggedOnceWithItsCodeAndNoData) {
  TempDir dir;
  const std::string path = dir.file("tavro-raw.sqlite");
  Store store(path);
  // Dropping the table makes both the write and the read fail at the SQL level, result 1.
  RawSqlite(path).exec("DROP TABLE setting");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(store.settings().setSetting("byok_api_key", "sk-do-not-log"));
  EXPECT_EQ(store.settings().setting("byok_api_key"), std::nullopt);
  const std::string log = ::testing::internal::GetCapturedStderr();
  // Each failed call writes exactly one line, naming the method and SQLite's result code and
  // message. The key and value never appear in the log.
  EXPECT_EQ(log,
            "tavro: store: setSetting failed: SQLite result 1 (SQL logic error)\n"
            "tavro: store: setting failed: SQLite result 1 (SQL logic error)\n");
  EXPECT_EQ(log.find("sk-do-not-log"), std::string::npos);
  EXPECT_EQ(log.find("byok_api_key"), std::string::npos);
}
