#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "store/Database.h"

// What the statistics pages read of every estimated frame (its time, category, app and
// repository), kept packed by the hour beside the frames. A year of frames is then a few
// hundred small pages instead of a quarter of a million rows spread over a file of
// screenshots and recognised text, so the pages load quickly even when nothing of the
// file is in memory.
//
// Triggers on `screenshot` note every hour whose frames changed, whoever wrote them (the
// app, a backup tool, the sqlite3 shell); `refresh` packs those hours again. The store
// refreshes inside the same write as its own changes, and before a read whenever another
// writer left hours behind.
namespace tavro::OverviewHours {

// Creates the tables and triggers; a file that had frames before them gets every hour
// packed once.
void migrate(DbConnection& db);

// Packs every hour noted as changed. Inside a write.
void refresh(DbConnection& db);

// Whether an hour waits for `refresh`.
bool stale(DbConnection& db);

// One frame as the overview reads it. `signals` holds the frame's app and repo fields
// only (`app="…" repo="…"`, each present when the frame has it), which read back exactly
// as the frame's own signals text does.
struct Frame {
  int64_t ts = 0;
  std::string_view category;
  std::string_view signals;
};

// The estimated frames with a category in [from, to), in time order (ties in the order of
// the frames' category and signals, then their ids). The texts live only for the call.
void forEach(DbConnection& db, int64_t from, int64_t to,
             const std::function<void(const Frame&)>& fn);

}  // namespace tavro::OverviewHours
