#pragma once

#include <string>

#include "core/DiagnosticPayloadSource.h"

namespace tavro {

// Crash reports on Linux: a handler of the fatal signals leaves a small marker file, and
// the next start delivers it as a diagnostic payload with one crash. Linux has no metric
// payloads. One hook per process.
class CrashHook : public DiagnosticPayloadSource {
 public:
  static constexpr const char* kMarkerFileName = "crash-marker";

  // The marker goes into this folder (the data folder).
  explicit CrashHook(const std::string& folder);

  // Delivers and deletes a marker of an earlier run, then installs the signal handlers.
  void start(CrashReporter& reporter) override;

  // The handlers alone, for a process that reports nothing itself. Installs them once per
  // process; a later call only moves the marker to this hook's folder.
  void install();

  const std::string& markerPath() const { return markerPath_; }

 private:
  std::string markerPath_;
};

}  // namespace tavro
