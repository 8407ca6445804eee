#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/SynthCacheEntry.h"
#include "store/StoreAccess.h"

namespace tavro {

// The small keyed tables: text settings (`setting`), stored summaries of spans
// (`synth_cache`) and the user's stated intent per day (`day_intent`).
class SettingStore {
 public:
  explicit SettingStore(StoreAccess access) : access_(access) {}

  // The value, or none when the key was never written.
  std::optional<std::string> setting(std::string_view key) const;
  // An empty value is stored as the empty text, not deleted.
  bool setSetting(std::string_view key, std::string_view value);
  // Stores the value only where the key has no value or an empty one; true when it wrote.
  bool setSettingIfEmpty(std::string_view key, std::string_view value);

  std::optional<SynthCacheEntry> synthCache(int64_t fromMs) const;
  bool putSynthCache(int64_t fromMs, int64_t frameCount, int64_t newestTs,
                     std::string_view summaryJSON, int64_t updatedMs);
  bool clearSynthCache();
  // Drops every stored summary inside the caller's transaction. The writes that change what
  // a summary is made of (rules, project names and hints, the set of active projects) run
  // it with their own statements: a stored summary never outlives what it was made with,
  // and a change whose drop fails does not hold either.
  static void dropSummaries(DbConnection& db);

  // `date` is a text key as the caller writes it.
  std::optional<std::string> dayIntent(std::string_view date) const;
  bool setDayIntent(std::string_view date, std::string_view text, int64_t updatedMs);

 private:
  StoreAccess access_;
};

}  // namespace tavro
