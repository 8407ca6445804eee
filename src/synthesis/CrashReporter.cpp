/*
 * Reduces platform metric and diagnostic payloads to count-only events and hands them to the
 * shared Diagnostics. Each payload is handled on its own, and nothing is kept between calls.
 */
#include "synthesis/CrashReporter.h"

#include <map>
#include <string>
#include <utility>

#include "synthesis/Diagnostics.h"

namespace tavro {

CrashReporter::CrashReporter(std::shared_ptr<Diagnostics> diagnostics)
    : diagnostics_(std::move(diagnostics)) {}

void CrashReporter::didReceive(const std::vector<MetricPayload>& payloads) {
  for (const MetricPayload& payload : payloads) {
    std::map<std::string, std::string> detail;
    // A histogram is reported only when both levels are present. A payload with neither histogram
    // produces no event.
    if (payload.responsivenessMetrics && payload.responsivenessMetrics->hangTime) {
      detail["hangBuckets"] =
          std::to_string(payload.responsivenessMetrics->hangTime->totalBucketCount);
    }
    if (payload.launchMetrics && payload.launchMetrics->timeToFirstDraw) {
      detail["launchBuckets"] =
          std::to_string(payload.launchMetrics->timeToFirstDraw->totalBucketCount);
    }
    if (!detail.empty()) diagnostics_->report("metrics", "", detail);
  }
}

void CrashReporter::didReceive(const std::vector<DiagnosticPayload>& payloads) {
  for (const DiagnosticPayload& payload : payloads) {
    const std::pair<const char*, const std::optional<int64_t>&> lists[] = {
        {"crash", payload.crashDiagnostics},
        {"hang", payload.hangDiagnostics},
        {"cpu_exception", payload.cpuExceptionDiagnostics},
        {"disk_write_exception", payload.diskWriteExceptionDiagnostics},
    };
    for (const auto& [type, count] : lists) {
      // An absent or zero count produces no event. The reason is always empty, so only the type
      // and count go out.
      if (count && *count > 0) diagnostics_->report(type, "", {{"count", std::to_string(*count)}});
    }
  }
}

}  // namespace tavro
