#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ActivityRule.h"
#include "model/BlockStatus.h"
#include "model/Category.h"
#include "model/Client.h"
#include "model/Hints.h"
#include "model/Invoice.h"
#include "model/InvoiceStatus.h"
#include "model/OverviewRow.h"
#include "model/Project.h"
#include "model/Rate.h"
#include "model/RawCapture.h"
#include "model/Resolved.h"
#include "model/Suggestion.h"
#include "model/SynthFrame.h"
#include "model/Task.h"
#include "model/WorkBlock.h"
#include "store/Database.h"

namespace tavro {

// The application's one gateway to its SQLite database. Opening sets the schema up
// and seeds it; after that no operation throws: a failed read yields an empty result,
// a failed write is dropped and leaves the database as it was, an insert yields 0.
class Store {
 public:
  // Opens (creating when missing) the database file and sets it up. Throws DatabaseError
  // when the file cannot be used or the set-up fails.
  explicit Store(const std::string& path);
  // A new private in-memory database, set up and seeded like a file. Throws on failure.
  static std::unique_ptr<Store> inMemory();

  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // True when this store lives in memory only (its data is lost at quit).
  bool isInMemory() const { return inMemory_; }

  // Settings.
  std::optional<std::string> setting(std::string_view key);
  void setSetting(std::string_view key, std::string_view value);
  // Stores the value only where the key has no value or an empty one; true when it wrote.
  bool setSettingIfEmpty(std::string_view key, std::string_view value);

  // Stored summaries of spans.
  struct SynthCacheEntry {
    int64_t frameCount = 0;
    int64_t newestTs = 0;
    std::string summaryJSON;
  };
  std::optional<SynthCacheEntry> synthCache(int64_t fromMs);
  void putSynthCache(int64_t fromMs, int64_t frameCount, int64_t newestTs,
                     std::string_view summaryJSON, int64_t updatedMs);
  void clearSynthCache();

  // The user's stated intent per day.
  std::optional<std::string> dayIntent(std::string_view date);
  void setDayIntent(std::string_view date, std::string_view text, int64_t updatedMs);

  // Other names by which a project is known.
  struct ProjectAlias {
    std::string alias;
    std::string canonical;
  };
  std::vector<ProjectAlias> projectAliases();
  void setProjectAlias(std::string_view alias, std::string_view canonical, int64_t updatedMs);

  // Window observations. Spans are half-open: `from` inclusive, `to` exclusive.
  int64_t insertCapture(const RawCapture& capture);
  int64_t capturesCountSince(int64_t sinceMs);
  std::vector<RawCapture> recentCaptures(int64_t limit);

  // Screenshot frames: waiting, waiting after failed reads, estimated or given up.
  struct PendingFrame {
    int64_t id = 0;
    std::string path;
    std::string signals;
  };
  struct FrameListing {
    int64_t ts = 0;
    std::string path;
    std::optional<std::string> category;
    std::optional<std::string> description;
  };
  int64_t insertScreenshot(int64_t ts, std::string_view path, std::string_view signals,
                           const std::optional<std::string>& content);
  std::optional<PendingFrame> nextPendingScreenshot();
  // The attempt count after adding 1; 0 when no frame has the id or the write failed.
  int64_t bumpFrameAttempts(int64_t id);
  // False when the write did not hold (the frame then stays waiting).
  bool markFrameEstimated(int64_t id, const std::optional<std::string>& category,
                          const std::optional<std::string>& description,
                          const std::optional<std::string>& ocrText, int64_t estimatedAt);
  int64_t pendingFramesInRange(int64_t from, int64_t to);
  std::vector<SynthFrame> framesForSynthesis(int64_t from, int64_t to);
  std::vector<FrameListing> framesInRange(int64_t from, int64_t to);
  // At most `limit` estimated frames of the span, thinned evenly over the whole span.
  std::vector<SynthFrame> evidenceFrames(int64_t from, int64_t to, int64_t limit);
  // Days are local dates in the time zone in force at the call.
  std::vector<OverviewRow> overviewRows(int64_t from, int64_t to);

  // Activity rules and labelling questions; keys are lower-cased (full Unicode) before
  // they are bound.
  std::vector<ActivityRule> activityRules();
  void upsertActivityRule(std::string_view matchValue, std::string_view category, bool billable,
                          std::string_view source, int64_t nowMs);
  void deleteActivityRule(std::string_view matchValue);
  std::vector<Suggestion> pendingSuggestions(int64_t limit);
  void setSuggestionStatus(int64_t id, std::string_view status, int64_t nowMs);
  void upsertSuggestion(std::string_view subject, std::string_view kind, int64_t totalMs,
                        std::string_view sample, int64_t nowMs);

  // Work blocks.
  int64_t insertBlock(const WorkBlock& block);
  // Deletes the suggested cascade blocks that start in the span; the number deleted.
  int64_t deleteSuggestedCascade(int64_t from, int64_t to);
  // The span's suggested cascade blocks replaced by `blocks` in one transaction: all or
  // nothing, so no reader sees the span without blocks and a failure loses none. The
  // number of blocks inserted, 0 on failure.
  int64_t replaceSuggestedCascade(int64_t from, int64_t to, const std::vector<WorkBlock>& blocks);
  std::vector<WorkBlock> blocksOverlapping(int64_t from, int64_t to);
  void updateBlock(int64_t id, std::optional<int64_t> projectId, std::optional<int64_t> taskId,
                   const std::optional<std::string>& category, BlockStatus status, bool billable);
  std::vector<WorkBlock> blocksInRange(int64_t from, int64_t to);
  std::vector<WorkBlock> blocksForInvoice(int64_t invoiceId);
  void setBlockBilling(int64_t id, std::optional<double> rate, std::optional<double> cost,
                       const std::optional<std::string>& currency, std::optional<double> amount);
  // Batches run in one transaction: a failure leaves every listed block as it was.
  int64_t approveBlocks(const std::vector<int64_t>& ids);
  void lockBlocks(const std::vector<int64_t>& ids, bool locked);
  // Blocks already on another invoice stay there.
  int64_t invoiceBlocks(const std::vector<int64_t>& ids, int64_t invoiceId);

  // Clients, projects, tasks and categories. Lists hold the rows not archived, names in
  // byte order; nothing deletes or un-archives a row.
  struct ProjectTotal {
    int64_t projectId = 0;
    int64_t ms = 0;
    int64_t billableMs = 0;
  };
  struct CategoryDescriptor {
    std::string name;
    std::string details;
  };
  std::vector<Client> listClients();
  std::vector<Project> listProjects();
  std::vector<Task> listTasks(int64_t projectId);
  std::vector<Category> listCategories();
  std::vector<CategoryDescriptor> categoryDescriptorsForLLM();
  std::vector<ProjectTotal> projectTotals();
  int64_t createClient(std::string_view name, std::optional<double> rate,
                       std::string_view currency);
  int64_t createProject(int64_t clientId, std::string_view name,
                        const std::optional<std::string>& description, bool billable,
                        std::optional<double> hourlyRate, std::string_view currency,
                        const Hints& hints);
  int64_t createTask(int64_t projectId, std::string_view name);
  int64_t createCategory(std::string_view name, std::string_view color, std::string_view details,
                         bool billableDefault, bool isIdle, int64_t ordering);
  void updateClient(int64_t id, std::string_view name, std::optional<double> defaultRate,
                    std::string_view currency, int64_t roundingIncrementMin,
                    std::string_view roundingMode);
  void updateProject(int64_t id, std::string_view name,
                     const std::optional<std::string>& description, bool billable,
                     std::optional<double> hourlyRate, std::optional<double> costRate,
                     std::string_view currency, std::optional<double> budgetHours,
                     std::optional<double> fixedFee);
  // Writes nothing when the hints cannot be encoded, so stored hints are never lost.
  void updateProjectHints(int64_t projectId, const Hints& hints);
  void updateCategory(int64_t id, std::string_view name, std::string_view color,
                      std::string_view details, bool billableDefault, bool isIdle);
  void archiveClient(int64_t id);
  void archiveProject(int64_t id);
  void archiveCategory(int64_t id);

  // Rates and invoices.
  int64_t setRate(std::string_view scope, std::optional<int64_t> scopeId,
                  std::optional<double> billableRate, std::optional<double> costRate,
                  std::string_view currency, int64_t validFrom);
  std::vector<Rate> listRates();
  // The rates in force for a piece of work: task, project, client, then workspace rows,
  // then the project's and the client's own rates; "USD" when nothing names a currency.
  Resolved resolveRate(std::optional<int64_t> projectId, std::optional<int64_t> clientId,
                       std::optional<int64_t> taskId, int64_t atMs);
  std::vector<Invoice> listInvoices();
  // "INV-" and the count of invoices plus one, at least four digits.
  std::string nextInvoiceNumber();
  int64_t createInvoice(std::string_view number, int64_t clientId, int64_t periodFrom,
                        int64_t periodTo, double subtotal, std::string_view currency,
                        int64_t createdMs, const std::optional<std::string>& notes);
  std::optional<Invoice> invoice(int64_t id);
  // Marking sent or paid stamps that time; no change of status clears a stamp.
  void setInvoiceStatus(int64_t id, InvoiceStatus status, int64_t nowMs);
  void updateInvoiceSubtotal(int64_t id, double subtotal);

 private:
  struct InMemoryTag {};
  explicit Store(InMemoryTag);

  void migrate();

  // Single-access helpers; none lets an error out.
  void exec(std::string_view sql, const DbArgs& args = {});
  int64_t execReturningID(std::string_view sql, const DbArgs& args = {});
  std::vector<DbRow> rows(std::string_view sql, const DbArgs& args = {});
  std::optional<DbRow> row(std::string_view sql, const DbArgs& args = {});
  std::optional<int64_t> int64(std::string_view sql, const DbArgs& args = {});
  // One read access handing each row to fn in place; false when the read failed.
  bool eachRow(std::string_view sql, const DbArgs& args,
               const std::function<void(const DbRowView&)>& fn);

  // Runs fn in one write access; false when anything failed (everything rolled back).
  template <typename Fn>
  bool writeAll(Fn&& fn) {
    try {
      db_->write(std::forward<Fn>(fn));
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

  struct RateRow {
    std::optional<double> billable;
    std::optional<double> cost;
    std::string currency;
  };
  std::optional<RateRow> pickRateRow(std::string_view scope, std::optional<int64_t> scopeId,
                                     int64_t atMs);
  static Hints decodeHints(std::string_view text);
  static WorkBlock blockFromRow(const DbRow& row);
  static Invoice invoiceFromRow(const DbRow& row);

  std::unique_ptr<Database> db_;
  bool inMemory_ = false;
};

}  // namespace tavro
