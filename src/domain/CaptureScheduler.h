#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavro {

// Tuning of one capture scheduler, fixed for its life.
struct SchedulerConfig {
  std::uint64_t pollMinMs;
  std::uint64_t pollMaxMs;
  std::int64_t heartbeatMs;
  std::int64_t idleThresholdMs;
  std::uint32_t backoffAfter;
  std::int64_t typingHeartbeatMs;
};

// What one look at the front window should lead to.
struct SchedulerDecision {
  bool persist = false;
  bool changed = false;
  std::uint64_t nextDelayMs = 0;

  friend bool operator==(const SchedulerDecision&, const SchedulerDecision&) = default;
};

// Decides per look whether it is stored and how long to wait before the next one.
class CaptureScheduler {
 public:
  explicit CaptureScheduler(SchedulerConfig cfg);

  SchedulerDecision onTick(const std::string& app, const std::optional<std::string>& title,
                           std::int64_t nowMs, std::optional<std::int64_t> idleMs, bool typing);

 private:
  SchedulerConfig cfg_;
  std::optional<std::string> lastKey_;
  std::int64_t lastPersistMs_;
  std::uint32_t unchangedPolls_ = 0;
};

}  // namespace tavro
