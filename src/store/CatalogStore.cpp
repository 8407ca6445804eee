/*
 * Keeps clients, projects, tasks, categories and project aliases, each method a named read or
 * write through `StoreAccess`. Lists show only unarchived rows, sorted by name, or by ordering and
 * then name. Archiving sets a flag and deletes nothing. Writes that archive clients or projects,
 * or change a project or its hints, also call `SettingStore::dropSummaries` inside the same write.
 * Project hints are stored as JSON text; when the text cannot be made, the write is not started.
 */
#include "store/CatalogStore.h"

#include "store/SettingStore.h"
#include "text/Unicode.h"

namespace tavro {

namespace {

// Hints that fail to parse read as default `Hints`, so one bad row does not stop a listing.
Hints decodeHints(std::string_view text) { return Hints::fromJsonText(text).value_or(Hints{}); }

void writeProjectFields(DbConnection& db, const Project& project, int64_t id) {
  // Leaves `client_id`, hints and the archived flag as they are; a project is not moved to another
  // client here.
  db.execute(
      "UPDATE project SET name=?,description=?,billable=?,hourly_rate=?,cost_rate=?,currency=?,"
      "budget_hours=?,fixed_fee=? WHERE id=?",
      {project.name, project.description, project.billable, project.hourlyRate, project.costRate,
       project.currency, project.budgetHours, project.fixedFee, id});
}

// Compares the decoded stored hints with the new ones and writes only when they differ. Equal
// hints stored with a different key order or spacing therefore cause no update.
void writeProjectHints(DbConnection& db, int64_t projectId, const Hints& hints,
                       const std::string& text) {
  std::optional<std::string> stored;
  db.forEachRow("SELECT hints_json FROM project WHERE id=?", {projectId},
                [&](const DbRowView& r) { stored = r.text(0); });
  // With no project row, `stored` stays empty and the update below matches nothing.
  if (stored && decodeHints(*stored) == hints) return;
  db.execute("UPDATE project SET hints_json=? WHERE id=?", {text, projectId});
}

}  // namespace

std::vector<Client> CatalogStore::listClients() const {
  return access_.read("listClients", [&](DbConnection& db) {
    std::vector<Client> out;
    // Archived clients are left out; the archived column read here is then always false.
    db.forEachRow(
        "SELECT id,name,default_rate,currency,rounding_increment_min,rounding_mode,archived "
        "FROM client WHERE archived=0 ORDER BY name",
        {}, [&](const DbRowView& r) {
          out.push_back(Client{r.optInt64(0), r.text(1), r.optReal(2), r.text(3), r.int64(4),
                               roundingModeFromDB(r.text(5)), r.boolean(6)});
        });
    return out;
  });
}

int64_t CatalogStore::createClient(std::string_view name, std::optional<double> rate,
                                   std::string_view currency) {
  return access_.write("createClient", [&](DbConnection& db) {
    // Rounding increment and mode are not set, so the table's defaults hold until `updateClient`.
    db.execute("INSERT INTO client (name, default_rate, currency) VALUES (?,?,?)",
               {name, rate, currency});
    return db.lastInsertRowId();
  });
}

bool CatalogStore::updateClient(const Client& client) {
  // A client with no id is refused without touching the database.
  if (!client.id) return false;
  return access_.write("updateClient", [&](DbConnection& db) {
    db.execute(
        "UPDATE client SET name=?,default_rate=?,currency=?,rounding_increment_min=?,"
        "rounding_mode=? WHERE id=?",
        {client.name, client.defaultRate, client.currency, client.roundingIncrementMin,
         rawValue(client.roundingMode), *client.id});
  });
}

bool CatalogStore::archiveClient(int64_t id) {
  return access_.write("archiveClient", [&](DbConnection& db) {
    db.execute("UPDATE client SET archived=1 WHERE id=?", {id});
    // Archiving a client archives all of its projects too, hiding them from `listProjects`. Tasks
    // are not touched.
    db.execute("UPDATE project SET archived=1 WHERE client_id=?", {id});
    SettingStore::dropSummaries(db);
  });
}

std::vector<Project> CatalogStore::listProjects() const {
  return access_.read("listProjects", [&](DbConnection& db) {
    std::vector<Project> out;
    db.forEachRow(
        "SELECT id,client_id,name,description,billable,hourly_rate,cost_rate,currency,"
        "budget_hours,fixed_fee,hints_json,archived FROM project WHERE archived=0 ORDER BY name",
        {}, [&](const DbRowView& r) {
          out.push_back(Project{r.optInt64(0), r.int64(1), r.text(2), r.optText(3), r.boolean(4),
                                r.optReal(5), r.optReal(6), r.text(7), r.optReal(8), r.optReal(9),
                                decodeHints(r.text(10)), r.boolean(11)});
        });
    return out;
  });
}

// Only client, name, description, billable flag, hourly rate, currency and hints are inserted. The
// cost rate, budget hours and fixed fee are left to the table defaults until `updateProject`
// writes them.
int64_t CatalogStore::createProject(const Project& project) {
  // A project stored with "{}" in place of hints that failed to encode would look created
  // while its hints were lost; nothing is stored and the caller sees 0.
  auto hints = project.hints.toJsonText();
  if (!hints) return 0;
  return access_.write("createProject", [&](DbConnection& db) {
    db.execute(
        "INSERT INTO project (client_id,name,description,billable,hourly_rate,currency,"
        "hints_json) VALUES (?,?,?,?,?,?,?)",
        {project.clientId, project.name, project.description, project.billable, project.hourlyRate,
         project.currency, *hints});
    return db.lastInsertRowId();
  });
}

bool CatalogStore::updateProject(const Project& project) {
  // As with clients, a project with no id is refused before any write.
  if (!project.id) return false;
  return access_.write("updateProject", [&](DbConnection& db) {
    writeProjectFields(db, project, *project.id);
    SettingStore::dropSummaries(db);
  });
}

bool CatalogStore::updateProjectHints(int64_t projectId, const Hints& hints) {
  // Writing "{}" in place of hints that failed to encode would wipe the stored ones.
  auto text = hints.toJsonText();
  if (!text) return false;
  return access_.write("updateProjectHints", [&](DbConnection& db) {
    writeProjectHints(db, projectId, hints, *text);
    SettingStore::dropSummaries(db);
  });
}

// Writes the fields and the hints in one access, so both land or neither.
bool CatalogStore::updateProjectWithHints(const Project& project) {
  if (!project.id) return false;
  auto text = project.hints.toJsonText();
  if (!text) return false;
  return access_.write("updateProjectWithHints", [&](DbConnection& db) {
    writeProjectFields(db, project, *project.id);
    writeProjectHints(db, *project.id, project.hints, *text);
    SettingStore::dropSummaries(db);
  });
}

bool CatalogStore::archiveProject(int64_t id) {
  return access_.write("archiveProject", [&](DbConnection& db) {
    db.execute("UPDATE project SET archived=1 WHERE id=?", {id});
    SettingStore::dropSummaries(db);
  });
}

std::vector<ProjectTotal> CatalogStore::projectTotals() const {
  return access_.read("projectTotals", [&](DbConnection& db) {
    std::vector<ProjectTotal> out;
    // Sums over every block with a project, whatever its status and whether or not the project is
    // archived. Example: a billable 30-minute block and a non-billable 10-minute block give
    // 2,400,000 total and 1,800,000 billable.
    db.forEachRow(
        "SELECT project_id, SUM(duration_ms), SUM(CASE WHEN billable=1 THEN duration_ms ELSE 0 "
        "END)\n"
        "FROM work_block WHERE project_id IS NOT NULL GROUP BY project_id",
        {}, [&](const DbRowView& r) {
          out.push_back({r.int64(0), r.int64(1), r.int64(2)});
        });
    return out;
  });
}

std::vector<Task> CatalogStore::listTasks(int64_t projectId) const {
  return access_.read("listTasks", [&](DbConnection& db) {
    std::vector<Task> out;
    // Only the project's unarchived tasks, by name.
    db.forEachRow(
        "SELECT id,project_id,name,archived FROM task WHERE project_id=? AND archived=0 ORDER "
        "BY name",
        {projectId}, [&](const DbRowView& r) {
          out.push_back(Task{r.optInt64(0), r.int64(1), r.text(2), r.boolean(3)});
        });
    return out;
  });
}

int64_t CatalogStore::createTask(int64_t projectId, std::string_view name) {
  return access_.write("createTask", [&](DbConnection& db) {
    db.execute("INSERT INTO task (project_id, name) VALUES (?,?)", {projectId, name});
    return db.lastInsertRowId();
  });
}

std::vector<Category> CatalogStore::listCategories() const {
  return access_.read("listCategories", [&](DbConnection& db) {
    std::vector<Category> out;
    db.forEachRow(
        "SELECT id,name,color,details,billable_default,is_idle,ordering,archived FROM category "
        "WHERE archived=0 ORDER BY ordering, name",
        {}, [&](const DbRowView& r) {
          out.push_back(Category{r.optInt64(0), r.text(1), r.text(2), r.text(3), r.boolean(4),
                                 r.boolean(5), r.int64(6), r.boolean(7)});
        });
    return out;
  });
}

std::vector<CategoryDescriptor> CatalogStore::categoryDescriptorsForLLM() const {
  return access_.read("categoryDescriptorsForLLM", [&](DbConnection& db) {
    std::vector<CategoryDescriptor> out;
    // Same filter and order as `listCategories`, but only names and details.
    db.forEachRow("SELECT name, details FROM category WHERE archived=0 ORDER BY ordering, name", {},
                  [&](const DbRowView& r) {
                    out.push_back({r.text(0), r.text(1)});
                  });
    return out;
  });
}

int64_t CatalogStore::createCategory(std::string_view name, std::string_view color,
                                     std::string_view details, bool billableDefault, bool isIdle,
                                     int64_t ordering) {
  return access_.write("createCategory", [&](DbConnection& db) {
    db.execute(
        "INSERT INTO category (name, color, details, billable_default, is_idle, ordering) "
        "VALUES (?,?,?,?,?,?)",
        {name, color, details, billableDefault, isIdle, ordering});
    return db.lastInsertRowId();
  });
}

bool CatalogStore::updateCategory(int64_t id, std::string_view name, std::string_view color,
                                  std::string_view details, bool billableDefault, bool isIdle) {
  return access_.write("updateCategory", [&](DbConnection& db) {
    // The ordering is not changed by this update.
    db.execute(
        "UPDATE category SET name=?, color=?, details=?, billable_default=?, is_idle=? WHERE "
        "id=?",
        {name, color, details, billableDefault, isIdle, id});
  });
}

bool CatalogStore::archiveCategory(int64_t id) {
  return access_.write("archiveCategory", [&](DbConnection& db) {
    // Unlike project archiving, this does not drop summaries.
    db.execute("UPDATE category SET archived=1 WHERE id=?", {id});
  });
}

std::vector<ProjectAlias> CatalogStore::projectAliases() const {
  return access_.read("projectAliases", [&](DbConnection& db) {
    std::vector<ProjectAlias> out;
    // No `ORDER BY`, so the order of the aliases is left to the database.
    db.forEachRow("SELECT alias, canonical FROM project_alias", {}, [&](const DbRowView& r) {
      out.push_back({r.text(0), r.text(1)});
    });
    return out;
  });
}

bool CatalogStore::setProjectAlias(std::string_view alias, std::string_view canonical,
                                   int64_t updatedMs) {
  const std::string a = Unicode::trim(alias);
  const std::string c = Unicode::trim(canonical);
  // An alias that is empty after trimming is ignored and reported as success.
  if (a.empty()) return true;
  // An alias that only differs from its name in how its accents are encoded names the
  // same project; storing it would map the name onto itself.
  if (c.empty() || Unicode::canonicallyEqual(a, c)) {
    // An empty canonical name, or a self-alias, removes any stored mapping for the alias.
    return access_.write("setProjectAlias", [&](DbConnection& db) {
      db.execute("DELETE FROM project_alias WHERE alias=?", {a});
    });
  }
  return access_.write("setProjectAlias", [&](DbConnection& db) {
    // Upsert keyed on the alias: one row per alias, where the latest canonical name and time
    // replace the old ones.
    db.execute(
        "INSERT INTO project_alias (alias, canonical, updated_ms) VALUES (?, ?, ?)\n"
        "ON CONFLICT(alias) DO UPDATE SET canonical=excluded.canonical, "
        "updated_ms=excluded.updated_ms",
        {a, c, updatedMs});
  });
}

}  // namespace tavro
