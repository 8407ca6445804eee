#include "store/Schema.h"

#include <array>
#include <string>

#include "model/RuleSource.h"
#include "store/OverviewHours.h"
#include "text/Unicode.h"

namespace tavro::Schema {

namespace {

// Columns that later versions added to existing tables, in the order they were added.
struct AddedColumns {
  const char* table;
  // Each entry is a full column definition, and its text up to the first space is taken as the
  // column name, so "locked INTEGER NOT NULL DEFAULT 0" gives "locked". SQLite only adds a NOT
  // NULL column that has a non-null default, and each NOT NULL entry here carries one.
  std::vector<const char*> definitions;
};

// Already carries repo, so on a fresh table the repo entry in migrate() is found and skipped;
// addColumns only adds it to a raw_capture table that lacks it.
const char* const kCreateRawCapture =
    "CREATE TABLE IF NOT EXISTS raw_capture (id INTEGER PRIMARY KEY, app TEXT NOT NULL, "
    "title TEXT, ts INTEGER NOT NULL, repo TEXT)";
const char* const kCreateRawCaptureTsIndex =
    "CREATE INDEX IF NOT EXISTS idx_raw_capture_ts ON raw_capture(ts)";
// Lacks task_id, invoice_id and the other work_block columns listed in migrate(), which addColumns
// supplies, so any index naming them must be created after that call.
const char* const kCreateWorkBlock =
    "CREATE TABLE IF NOT EXISTS work_block (id INTEGER PRIMARY KEY, project_id INTEGER, "
    "start_ms INTEGER NOT NULL, end_ms INTEGER NOT NULL, duration_ms INTEGER NOT NULL, "
    "summary TEXT NOT NULL, evidence_json TEXT NOT NULL DEFAULT '[]', "
    "billable INTEGER NOT NULL DEFAULT 1, confidence REAL NOT NULL DEFAULT 0, "
    "status TEXT NOT NULL DEFAULT 'suggested', source TEXT NOT NULL DEFAULT 'cascade')";
// Covers the per-project totals, so the clients page sums a year of blocks from a small
// index in project order instead of reading every block's row and sorting the groups.
const char* const kCreateWorkBlockTotalsIndex =
    "CREATE INDEX IF NOT EXISTS idx_work_block_totals ON work_block(project_id, billable, "
    "duration_ms) WHERE project_id IS NOT NULL";
// Blocks are read by time (a day's overlapping blocks, a range, the attribution's
// delete-and-replace of a span) and by invoice. With the end time beside the start, an
// overlap test runs inside the index and reads only the blocks it returns.
const char* const kCreateWorkBlockTimeIndex =
    "CREATE INDEX IF NOT EXISTS idx_work_block_time ON work_block(start_ms, end_ms)";
const char* const kCreateWorkBlockInvoiceIndex =
    "CREATE INDEX IF NOT EXISTS idx_work_block_invoice ON work_block(invoice_id, start_ms) "
    "WHERE invoice_id IS NOT NULL";
const char* const kCreateDayIntent =
    "CREATE TABLE IF NOT EXISTS day_intent (date TEXT PRIMARY KEY, text TEXT NOT NULL, "
    "updated_ms INTEGER NOT NULL)";
// Holds every listed screenshot column except content, which only addColumns adds.
const char* const kCreateScreenshot =
    "CREATE TABLE IF NOT EXISTS screenshot (id INTEGER PRIMARY KEY, ts INTEGER NOT NULL, "
    "path TEXT NOT NULL, signals TEXT NOT NULL DEFAULT '', category TEXT, description TEXT, "
    "estimated_at INTEGER, attempts INTEGER NOT NULL DEFAULT 0, ocr_text TEXT)";
const char* const kCreateScreenshotTsIndex =
    "CREATE INDEX IF NOT EXISTS idx_screenshot_ts ON screenshot(ts)";
// Only the waiting frames, in time order: the estimation loop takes the oldest and the
// pages count a day's backlog from the index alone, without sorting or reading the
// estimated ones. It replaces an index on estimated_at alone, which still sorted every
// waiting frame.
const char* const kCreateScreenshotWaitingIndex =
    "CREATE INDEX IF NOT EXISTS idx_screenshot_waiting ON screenshot(ts, estimated_at) "
    "WHERE estimated_at IS NULL";
// Runs after the waiting index is created, so if that create throws, the open stops with the old
// index still in place.
const char* const kDropScreenshotPendingIndex = "DROP INDEX IF EXISTS idx_screenshot_pending";
// Covers the overview statistics, so a year of rows is read from the index alone rather
// than from table pages interleaved with recognised text.
const char* const kCreateScreenshotOverviewIndex =
    "CREATE INDEX IF NOT EXISTS idx_screenshot_overview ON screenshot(ts, category, signals, "
    "estimated_at) WHERE estimated_at IS NOT NULL AND category IS NOT NULL";
// COLLATE NOCASE on the key folds ASCII letter case, so aliases differing only in case are one
// row.
const char* const kCreateProjectAlias =
    "CREATE TABLE IF NOT EXISTS project_alias (alias TEXT PRIMARY KEY COLLATE NOCASE, "
    "canonical TEXT NOT NULL, updated_ms INTEGER NOT NULL)";
// One stored summary per span start; SettingStore overwrites it in place under the same from_ms.
const char* const kCreateSynthCache =
    "CREATE TABLE IF NOT EXISTS synth_cache (from_ms INTEGER PRIMARY KEY, "
    "frame_count INTEGER NOT NULL, newest_ts INTEGER NOT NULL, summary_json TEXT NOT NULL, "
    "updated_ms INTEGER NOT NULL)";
const char* const kCreateSetting =
    "CREATE TABLE IF NOT EXISTS setting (key TEXT PRIMARY KEY, value TEXT NOT NULL)";
const char* const kCreateRate =
    "CREATE TABLE IF NOT EXISTS rate (id INTEGER PRIMARY KEY, scope TEXT NOT NULL, "
    "scope_id INTEGER, billable_rate REAL, cost_rate REAL, currency TEXT NOT NULL DEFAULT 'USD', "
    "valid_from INTEGER NOT NULL DEFAULT 0)";
const char* const kCreateClient =
    "CREATE TABLE IF NOT EXISTS client (id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
    "default_rate REAL, currency TEXT NOT NULL DEFAULT 'USD', "
    "archived INTEGER NOT NULL DEFAULT 0)";
const char* const kCreateProject =
    "CREATE TABLE IF NOT EXISTS project (id INTEGER PRIMARY KEY, "
    "client_id INTEGER NOT NULL REFERENCES client(id), name TEXT NOT NULL, description TEXT, "
    "billable INTEGER NOT NULL DEFAULT 1, hourly_rate REAL, currency TEXT NOT NULL DEFAULT 'USD', "
    "hints_json TEXT NOT NULL DEFAULT '{}', archived INTEGER NOT NULL DEFAULT 0)";
const char* const kCreateTask =
    "CREATE TABLE IF NOT EXISTS task (id INTEGER PRIMARY KEY, "
    "project_id INTEGER NOT NULL REFERENCES project(id), name TEXT NOT NULL, "
    "archived INTEGER NOT NULL DEFAULT 0)";
const char* const kCreateCategory =
    "CREATE TABLE IF NOT EXISTS category (id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
    "color TEXT NOT NULL DEFAULT '#5e6ad2', details TEXT NOT NULL DEFAULT '', "
    "billable_default INTEGER NOT NULL DEFAULT 1, is_idle INTEGER NOT NULL DEFAULT 0, "
    "ordering INTEGER NOT NULL DEFAULT 0, archived INTEGER NOT NULL DEFAULT 0)";
// match_value is unique regardless of ASCII case, so a second rule whose value differs only in
// case is rejected.
const char* const kCreateActivityRule =
    "CREATE TABLE IF NOT EXISTS activity_rule (id INTEGER PRIMARY KEY, "
    "match_value TEXT NOT NULL UNIQUE COLLATE NOCASE, category TEXT NOT NULL, "
    "billable INTEGER NOT NULL DEFAULT 0, source TEXT NOT NULL DEFAULT 'prior', "
    "hits INTEGER NOT NULL DEFAULT 0, updated_ms INTEGER NOT NULL DEFAULT 0)";
const char* const kCreateActivitySuggestion =
    "CREATE TABLE IF NOT EXISTS activity_suggestion (id INTEGER PRIMARY KEY, "
    "subject TEXT NOT NULL UNIQUE COLLATE NOCASE, kind TEXT NOT NULL DEFAULT 'app', "
    "total_ms INTEGER NOT NULL DEFAULT 0, sample TEXT NOT NULL DEFAULT '', "
    "status TEXT NOT NULL DEFAULT 'pending', first_seen_ms INTEGER NOT NULL DEFAULT 0, "
    "updated_ms INTEGER NOT NULL DEFAULT 0)";
const char* const kCreateInvoice =
    "CREATE TABLE IF NOT EXISTS invoice (id INTEGER PRIMARY KEY, number TEXT NOT NULL, "
    "client_id INTEGER NOT NULL, period_from INTEGER NOT NULL, period_to INTEGER NOT NULL, "
    "status TEXT NOT NULL DEFAULT 'draft', subtotal REAL NOT NULL DEFAULT 0, "
    "currency TEXT NOT NULL DEFAULT 'USD', created_ms INTEGER NOT NULL, sent_ms INTEGER, "
    "paid_ms INTEGER, notes TEXT)";

// Binds name, color, details, billable_default, is_idle and ordering in that order, matching the
// lists the two seeders pass.
const char* const kInsertCategory =
    "INSERT INTO category (name, color, details, billable_default, is_idle, ordering) "
    "VALUES (?,?,?,?,?,?)";

// One default category row; its ordering comes from its position in kDefaultCategories rather than
// from a field.
struct SeedCategory {
  const char* name;
  const char* color;
  bool billableDefault;
  bool isIdle;
  const char* details;
};

// Inserted in this order, so their ordering values run 0 through 4.
const std::array<SeedCategory, 5> kDefaultCategories{{
    {"Client work", "#5e6ad2", true, false,
     "Billable work delivered for a client: building, writing, designing, analysing, or "
     "meeting on their engagement."},
    {"Internal", "#27a644", false, false,
     "Your own business: product, ops, planning, learning. Real work but not billable to a "
     "client."},
    {"Admin", "#f2c94c", false, false,
     "Invoicing, email triage, scheduling, expenses, and other overhead."},
    {"Comms", "#56ccf2", true, false,
     "Calls, chat, and email that are part of a client engagement."},
    {"Break", "#8a8f98", false, true, "Idle, away, lunch, or personal time \u2014 not work."},
}};

// The details text of the category that ensurePersonalCategory inserts.
const char* const kPersonalDetails =
    "Non-work personal time even when active: video, streaming, music, games, social media, "
    "sports, shopping, and personal browsing \u2014 not billable.";

// Lower-case match values, each seeded as a non-billable rule for the Personal category with
// source prior; priorRuleMatchValues exposes the same list.
const std::array<const char*, 19> kPriorRules{
    "youtube", "netflix",   "twitch",   "hulu",      "disneyplus", "primevideo", "hbomax",
    "tiktok",  "instagram", "facebook", "reddit",    "espn",       "formula1",   "itch.io",
    "steam",   "9gag",      "imgur",    "pinterest", "spotify"};

// Adds each missing column; a column that is needed but cannot be added fails the open,
// since every later write naming it would fail for the whole run.
void addColumns(DbConnection& db, const AddedColumns& added) {
  std::vector<std::string> present;
  for (const auto& row : db.fetchAll(std::string("PRAGMA table_info(") + added.table + ")")) {
    present.push_back(row[1].text());
  }
  for (const char* definition : added.definitions) {
    const std::string_view def(definition);
    // When a definition has no space, find gives npos and the whole text becomes the name.
    const std::string name(def.substr(0, def.find(' ')));
    bool found = false;
    // Both sides are lower-cased because SQLite column names ignore case, so an existing "Repo"
    // stops "repo TEXT" from being added again.
    for (const auto& p : present) found = found || Unicode::lower(p) == Unicode::lower(name);
    if (found) continue;
    db.execute(std::string("ALTER TABLE ") + added.table + " ADD COLUMN " + definition);
    // Recorded so that a definition repeated in the same list is skipped instead of raising a
    // duplicate-column error.
    present.push_back(name);
  }
}

// Runs one seed or fix as a unit: a failure leaves none of its rows behind.
template <typename Fn>
void inSavepoint(DbConnection& db, Fn&& fn) {
  // Outside a transaction a savepoint opens one and releasing it commits; migrate runs with no
  // outer transaction, so each seed commits alone.
  db.execute("SAVEPOINT seed");
  try {
    fn();
  } catch (...) {
    // Errors from the rollback itself are swallowed so that the rethrow carries the seed's own
    // failure.
    try {
      db.execute("ROLLBACK TO seed");
      db.execute("RELEASE seed");
    } catch (...) {
    }
    throw;
  }
  db.execute("RELEASE seed");
}

void seedDefaultCategories(DbConnection& db) {
  // Seeds only an empty table, and a count that yields no value also seeds; deleting every
  // category brings the defaults back on the next open.
  const auto count = db.fetchInt64("SELECT COUNT(*) FROM category");
  if (count && *count >= 1) return;
  inSavepoint(db, [&] {
    int64_t ordering = 0;
    for (const auto& c : kDefaultCategories) {
      db.execute(kInsertCategory,
                 {c.name, c.color, c.details, c.billableDefault, c.isIdle, ordering++});
    }
  });
}

void ensurePersonalCategory(DbConnection& db) {
  // Gated by a flag rather than a count, so it runs once per database: once the flag is set, a
  // Personal category the user deletes is not restored.
  const auto done = db.fetchText("SELECT value FROM setting WHERE key='personal_seeded'");
  if (done && *done == "1") return;
  inSavepoint(db, [&] {
    // SQLite's lower() folds ASCII only, so "PERSONAL" already counts as present.
    const auto existing =
        db.fetchInt64("SELECT COUNT(*) FROM category WHERE lower(name)='personal'");
    if (!existing || *existing == 0) {
      // Appended after every existing category: after the default seed the maximum is 4, so
      // Personal gets 5.
      const int64_t ordering =
          db.fetchInt64("SELECT COALESCE(MAX(ordering),0) FROM category").value_or(0) + 1;
      db.execute(kInsertCategory,
                 {"Personal", "#8a8f98", kPersonalDetails, false, false, ordering});
    }
    // Written even when a Personal category already existed, inside the same savepoint as the
    // insert, so the flag and the row land together.
    db.execute(
        "INSERT INTO setting (key, value) VALUES ('personal_seeded','1') "
        "ON CONFLICT(key) DO UPDATE SET value='1'");
  });
}

void seedActivityRules(DbConnection& db) {
  // Seeds only an empty rule table, so removed prior values come back only once every rule is
  // gone.
  const auto count = db.fetchInt64("SELECT COUNT(*) FROM activity_rule");
  if (count && *count >= 1) return;
  inSavepoint(db, [&] {
    for (const char* value : kPriorRules) {
      db.execute(
          "INSERT INTO activity_rule (match_value, category, billable, source, updated_ms) "
          "VALUES (?,?,?,?,?)",
          {value, kPriorRuleCategory, 0, rawValue(RuleSource::prior), 0});
    }
  });
}

void purgeLearnedRules(DbConnection& db) {
  // The _v1 flag makes this delete run once per database; rules learned after it are kept.
  const auto done = db.fetchText("SELECT value FROM setting WHERE key='learned_rules_purged_v1'");
  if (done && *done == "1") return;
  inSavepoint(db, [&] {
    db.execute("DELETE FROM activity_rule WHERE source='learned'");
    db.execute(
        "INSERT INTO setting (key, value) VALUES ('learned_rules_purged_v1','1') "
        "ON CONFLICT(key) DO UPDATE SET value='1'");
  });
}

}  // namespace

const std::vector<std::string_view>& priorRuleMatchValues() {
  // Built once on the first call, and C++ makes that static initialisation thread-safe; the views
  // point at string literals, which live for the whole program.
  static const std::vector<std::string_view> values(kPriorRules.begin(), kPriorRules.end());
  return values;
}

void migrate(DbConnection& db) {
  db.execute(kCreateRawCapture);
  addColumns(db, {"raw_capture", {"repo TEXT"}});
  db.execute(kCreateRawCaptureTsIndex);

  db.execute(kCreateWorkBlock);
  // Definitions are checked one by one, so a table missing only some of them gains just those.
  addColumns(db, {"work_block",
                  {"task_id INTEGER", "category TEXT", "rate_snapshot REAL", "cost_snapshot REAL",
                   "amount REAL", "currency TEXT", "locked INTEGER NOT NULL DEFAULT 0",
                   "invoice_id INTEGER"}});
  // These indexes follow addColumns because the invoice index names invoice_id, which only that
  // call supplies.
  db.execute(kCreateWorkBlockTotalsIndex);
  db.execute(kCreateWorkBlockTimeIndex);
  db.execute(kCreateWorkBlockInvoiceIndex);

  db.execute(kCreateDayIntent);

  db.execute(kCreateScreenshot);
  addColumns(db, {"screenshot",
                  {"signals TEXT NOT NULL DEFAULT ''", "category TEXT", "description TEXT",
                   "estimated_at INTEGER", "attempts INTEGER NOT NULL DEFAULT 0", "ocr_text TEXT",
                   "content TEXT"}});
  db.execute(kCreateScreenshotTsIndex);
  // The waiting index is created before the old pending index is dropped.
  db.execute(kCreateScreenshotWaitingIndex);
  db.execute(kDropScreenshotPendingIndex);
  db.execute(kCreateScreenshotOverviewIndex);
  OverviewHours::migrate(db);

  // The list puts client before project and project before task, matching the tables each one
  // REFERENCES.
  for (const char* create : {kCreateProjectAlias, kCreateSynthCache, kCreateSetting, kCreateRate,
                             kCreateClient, kCreateProject, kCreateTask}) {
    db.execute(create);
  }
  addColumns(db, {"client",
                  {"rounding_increment_min INTEGER NOT NULL DEFAULT 0",
                   "rounding_mode TEXT NOT NULL DEFAULT 'nearest'"}});
  addColumns(db, {"project", {"cost_rate REAL", "budget_hours REAL", "fixed_fee REAL"}});

  db.execute(kCreateCategory);
  // Seeded before ensurePersonalCategory, so a fresh database gets the five defaults at ordering 0
  // to 4 and Personal at 5.
  seedDefaultCategories(db);

  db.execute(kCreateActivityRule);
  // Runs before seedActivityRules, whose rules all name the Personal category; the setting table
  // it flags was created in the loop above.
  ensurePersonalCategory(db);
  seedActivityRules(db);

  db.execute(kCreateActivitySuggestion);
  // Deletes only rows with source 'learned', so the prior rules seeded just above survive.
  purgeLearnedRules(db);

  db.execute(kCreateInvoice);
}

}  // namespace tavro::Schema
