#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

  std::unique_ptr<Database> db_;
  bool inMemory_ = false;
};

}  // namespace tavro
