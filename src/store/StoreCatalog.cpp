// Clients, projects, tasks and categories, and the per-project time totals.

#include "store/Store.h"

namespace tavro {

// Text that fails to parse reads as default Hints, so a corrupt hints_json shows as empty hints
// rather than an error.
Hints Store::decodeHints(std::string_view text) {
  return Hints::fromJsonText(text).value_or(Hints{});
}

// Only unarchived clients are listed, sorted by name. The Client fields are filled by position in
// SELECT order, so the two lists must change together.
std::vector<Client> Store::listClients() {
  std::vector<Client> out;
  for (const auto& r :
       rows("SELECT id,name,default_rate,currency,rounding_increment_min,rounding_mode,archived "
            "FROM client WHERE archived=0 ORDER BY name")) {
    out.push_back(Client{r[0].optInt64(), r[1].text(), r[2].optReal(), r[3].text(), r[4].int64(),
                         r[5].text(), r[6].boolean()});
  }
  return out;
}

// Hints are decoded per row through decodeHints, so one project's bad hints do not hide the
// project.
std::vector<Project> Store::listProjects() {
  std::vector<Project> out;
  for (const auto& r :
       rows("SELECT id,client_id,name,description,billable,hourly_rate,cost_rate,currency,"
            "budget_hours,fixed_fee,hints_json,archived FROM project WHERE archived=0 ORDER BY "
            "name")) {
    out.push_back(Project{r[0].optInt64(), r[1].int64(), r[2].text(), r[3].optText(),
                          r[4].boolean(), r[5].optReal(), r[6].optReal(), r[7].text(),
                          r[8].optReal(), r[9].optReal(), decodeHints(r[10].text()),
                          r[11].boolean()});
  }
  return out;
}

// Only the unarchived tasks of the given project are listed. An unknown projectId gives an empty
// list.
std::vector<Task> Store::listTasks(int64_t projectId) {
  std::vector<Task> out;
  for (const auto& r :
       rows("SELECT id,project_id,name,archived FROM task WHERE project_id=? AND archived=0 ORDER "
            "BY name",
            {projectId})) {
    out.push_back(Task{r[0].optInt64(), r[1].int64(), r[2].text(), r[3].boolean()});
  }
  return out;
}

// Rows sort by ordering first, with name breaking ties between equal ordering values.
std::vector<Category> Store::listCategories() {
  std::vector<Category> out;
  for (const auto& r :
       rows("SELECT id,name,color,details,billable_default,is_idle,ordering,archived FROM category "
            "WHERE archived=0 ORDER BY ordering, name")) {
    out.push_back(Category{r[0].optInt64(), r[1].text(), r[2].text(), r[3].text(), r[4].boolean(),
                           r[5].boolean(), r[6].int64(), r[7].boolean()});
  }
  return out;
}

// The filter and order match listCategories, so the two lists line up entry for entry.
std::vector<Store::CategoryDescriptor> Store::categoryDescriptorsForLLM() {
  std::vector<CategoryDescriptor> out;
  for (const auto& r :
       rows("SELECT name, details FROM category WHERE archived=0 ORDER BY ordering, name")) {
    out.push_back({r[0].text(), r[1].text()});
  }
  return out;
}

// Sums cover every block of a project whatever its status, lock or the project's archive flag.
// Blocks with no project are skipped, and a project without blocks gets no entry. For example, a
// 30-minute billable block plus a 15-minute non-billable one give 2700000 ms total and 1800000 ms
// billable.
std::vector<Store::ProjectTotal> Store::projectTotals() {
  std::vector<ProjectTotal> out;
  for (const auto& r :
       rows("SELECT project_id, SUM(duration_ms), SUM(CASE WHEN billable=1 THEN duration_ms ELSE "
            "0 END)\n"
            "FROM work_block WHERE project_id IS NOT NULL GROUP BY project_id")) {
    out.push_back({r[0].int64(), r[1].int64(), r[2].int64()});
  }
  return out;
}

// Rounding and archived are not given here, so they take the table's defaults.
int64_t Store::createClient(std::string_view name, std::optional<double> rate,
                            std::string_view currency) {
  return execReturningID("INSERT INTO client (name, default_rate, currency) VALUES (?,?,?)",
                         {name, rate, currency});
}

int64_t Store::createProject(int64_t clientId, std::string_view name,
                             const std::optional<std::string>& description, bool billable,
                             std::optional<double> hourlyRate, std::string_view currency,
                             const Hints& hints) {
  // A project stored with "{}" in place of hints that failed to encode would look created
  // while its hints were lost; nothing is stored and the caller sees 0.
  auto text = hints.toJsonText();
  if (!text) return 0;
  // cost_rate, budget_hours and fixed_fee are not set at creation; updateProject sets them.
  return execReturningID(
      "INSERT INTO project (client_id,name,description,billable,hourly_rate,currency,hints_json) "
      "VALUES (?,?,?,?,?,?,?)",
      {clientId, name, description, billable, hourlyRate, currency, *text});
}

int64_t Store::createTask(int64_t projectId, std::string_view name) {
  return execReturningID("INSERT INTO task (project_id, name) VALUES (?,?)", {projectId, name});
}

int64_t Store::createCategory(std::string_view name, std::string_view color,
                              std::string_view details, bool billableDefault, bool isIdle,
                              int64_t ordering) {
  return execReturningID(
      "INSERT INTO category (name, color, details, billable_default, is_idle, ordering) VALUES "
      "(?,?,?,?,?,?)",
      {name, color, details, billableDefault, isIdle, ordering});
}

// Every field is overwritten, so a caller changing one must pass the current values of the rest.
void Store::updateClient(int64_t id, std::string_view name, std::optional<double> defaultRate,
                         std::string_view currency, int64_t roundingIncrementMin,
                         std::string_view roundingMode) {
  exec(
      "UPDATE client SET name=?,default_rate=?,currency=?,rounding_increment_min=?,rounding_mode=? "
      "WHERE id=?",
      {name, defaultRate, currency, roundingIncrementMin, roundingMode, id});
}

// The client and hints stay untouched. Hints change only through updateProjectHints.
void Store::updateProject(int64_t id, std::string_view name,
                          const std::optional<std::string>& description, bool billable,
                          std::optional<double> hourlyRate, std::optional<double> costRate,
                          std::string_view currency, std::optional<double> budgetHours,
                          std::optional<double> fixedFee) {
  exec(
      "UPDATE project SET name=?,description=?,billable=?,hourly_rate=?,cost_rate=?,currency=?,"
      "budget_hours=?,fixed_fee=? WHERE id=?",
      {name, description, billable, hourlyRate, costRate, currency, budgetHours, fixedFee, id});
}

// The caller gets no signal when unencodable hints cause nothing to be written.
void Store::updateProjectHints(int64_t projectId, const Hints& hints) {
  // Writing "{}" in place of hints that failed to encode would wipe the stored ones.
  auto text = hints.toJsonText();
  if (!text) return;
  exec("UPDATE project SET hints_json=? WHERE id=?", {*text, projectId});
}

// The ordering column is not changed here; it is set only when the category is created.
void Store::updateCategory(int64_t id, std::string_view name, std::string_view color,
                           std::string_view details, bool billableDefault, bool isIdle) {
  exec("UPDATE category SET name=?, color=?, details=?, billable_default=?, is_idle=? WHERE id=?",
       {name, color, details, billableDefault, isIdle, id});
}

// Archiving only hides the row from the list queries. Here it does not archive the client's
// projects, and projectTotals still counts blocks of archived projects.
void Store::archiveClient(int64_t id) { exec("UPDATE client SET archived=1 WHERE id=?", {id}); }

void Store::archiveProject(int64_t id) { exec("UPDATE project SET archived=1 WHERE id=?", {id}); }

void Store::archiveCategory(int64_t id) { exec("UPDATE category SET archived=1 WHERE id=?", {id}); }

}  // namespace tavro
