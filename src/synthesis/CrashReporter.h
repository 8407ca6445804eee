#pragma once

#include <memory>
#include <vector>

#include "synthesis/DiagnosticPayload.h"
#include "synthesis/MetricPayload.h"

namespace tavro {

class Diagnostics;

// Turns the platform's crash and metric payloads into diagnostics events of counts only.
// The platform calls it on a thread of its own; whether events go anywhere is decided by
// Diagnostics and the user's consent.
class CrashReporter {
 public:
  explicit CrashReporter(std::shared_ptr<Diagnostics> diagnostics);

  // One "metrics" event per payload holding at least one of the two histograms.
  void didReceive(const std::vector<MetricPayload>& payloads);
  // Per payload, "crash", "hang", "cpu_exception" and "disk_write_exception" events in this
  // order, each for a list that holds at least one entry, with its count.
  void didReceive(const std::vector<DiagnosticPayload>& payloads);

 private:
  std::shared_ptr<Diagnostics> diagnostics_;
};

}  // namespace tavro
