#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/AppearancePreference.h"
#include "model/LiveNarrative.h"
#include "model/PermissionStatus.h"
#include "model/SessionSummary.h"
#include "model/Suggestion.h"

namespace tavro {

// One published field of AppState, as the change listener names it.
enum class StateField {
  recording,
  permissions,
  offline,
  appearance,
  diagnosticsConsent,
  liveSummary,
  liveNarrative,
  recordingSinceMs,
  pendingSuggestions,
  storeTemporary,
  storeProblem,
  consentNotSaved,
  captureCount,
  saveProblem,
};

// What the views observe of the core. Changed only on the main thread; every change is
// announced to the listener with the field that changed.
struct AppState {
  bool recording = false;
  PermissionStatus permissions;
  // The Offline switch of this run; never stored.
  bool offline = false;
  AppearancePreference appearance = AppearancePreference::system;
  bool diagnosticsConsent = false;
  // Today's local summary while recording.
  std::optional<SessionSummary> liveSummary;
  // The last model-written narrative of today.
  std::optional<LiveNarrative> liveNarrative;
  // Start of the current (or last) recording; 0 before the first one of this run.
  int64_t recordingSinceMs = 0;
  // At most 20 pending labelling questions, largest first.
  std::vector<Suggestion> pendingSuggestions;
  // The database file could not be opened: this run lives in memory and is lost at quit.
  bool storeTemporary = false;
  // Why, in plain words: the database path and the error; empty when the file is in use.
  std::string storeProblem;
  // The last change of the diagnostics consent did not hold in the database.
  bool consentNotSaved = false;
  // Window observations of the current (or last) recording that reached the database.
  int64_t captureCount = 0;
  // While writes fail, what the user is told ("Tavro can't save: the disk is full");
  // empty once they succeed again.
  std::string saveProblem;
};

}  // namespace tavro
