#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Category.h"
#include "model/CategoryDescriptor.h"
#include "model/Client.h"
#include "model/Hints.h"
#include "model/Project.h"
#include "model/ProjectAlias.h"
#include "model/ProjectTotal.h"
#include "model/Task.h"
#include "store/StoreAccess.h"

namespace tavro {

// The user's engagements and activity categories: clients, projects, tasks, categories,
// the other names of projects, and the time per project. Lists hold the rows not
// archived, names in byte order; nothing deletes or un-archives a row. Writes report
// whether they were committed. Changes of an existing project (or of the set of active
// ones) drop the stored summaries in their own transaction (SettingStore::dropSummaries):
// names and hints enter every summary.
class CatalogStore {
 public:
  explicit CatalogStore(StoreAccess access) : access_(access) {}

  std::vector<Client> listClients() const;
  // The new row id; 0 on failure.
  int64_t createClient(std::string_view name, std::optional<double> rate,
                       std::string_view currency);
  // Name, default rate, currency and rounding of the client with `client.id`; its archived
  // flag is not changed. False when the client has no id or the write failed.
  bool updateClient(const Client& client);
  // The client and all its projects, in one transaction: never a hidden client whose
  // projects still attribute work.
  bool archiveClient(int64_t id);

  // Every client's projects, the archived client's own included.
  std::vector<Project> listProjects() const;
  // Stores client id, name, description, billable flag, hourly rate, currency and hints of
  // `project` (its id, cost rate, budget, fee and archived flag are not stored). The new
  // row id; 0 on failure, also when the client does not exist or the hints cannot be
  // encoded, so that a project never looks created with its hints lost.
  int64_t createProject(const Project& project);
  // Name, description, billable flag, rates, currency, budget and fee of the project with
  // `project.id`. Its client, hints and archived flag are not changed: hints are written by
  // updateProjectHints alone, so that a caller can leave stored hints as they are.
  bool updateProject(const Project& project);
  // Writes nothing when the hints cannot be encoded, so stored hints are never lost, and
  // nothing when they equal what the stored text reads as (a text that cannot be read
  // counts as no hints): a form saved with its hints untouched leaves the text as it is.
  bool updateProjectHints(int64_t projectId, const Hints& hints);
  // What updateProject and updateProjectHints write, in one transaction: a project form's
  // save, never half applied.
  bool updateProjectWithHints(const Project& project);
  bool archiveProject(int64_t id);
  // The time of every project's blocks, whatever their status; one entry per project that
  // has blocks, in no particular order.
  std::vector<ProjectTotal> projectTotals() const;

  std::vector<Task> listTasks(int64_t projectId) const;
  // The new row id; 0 on failure, also when the project does not exist.
  int64_t createTask(int64_t projectId, std::string_view name);

  // By ordering, then name.
  std::vector<Category> listCategories() const;
  std::vector<CategoryDescriptor> categoryDescriptorsForLLM() const;
  int64_t createCategory(std::string_view name, std::string_view color, std::string_view details,
                         bool billableDefault, bool isIdle, int64_t ordering);
  bool updateCategory(int64_t id, std::string_view name, std::string_view color,
                      std::string_view details, bool billableDefault, bool isIdle);
  bool archiveCategory(int64_t id);

  // Every alias pair, in the table's own order.
  std::vector<ProjectAlias> projectAliases() const;
  // Stores the trimmed pair; an empty canonical name, or one equal to the alias as text,
  // deletes the alias instead. An alias of only white space changes nothing.
  bool setProjectAlias(std::string_view alias, std::string_view canonical, int64_t updatedMs);

 private:
  StoreAccess access_;
};

}  // namespace tavro
