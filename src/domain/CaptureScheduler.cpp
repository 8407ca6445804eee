#include "domain/CaptureScheduler.h"

#include <limits>

#include "text/Unicode.h"

namespace tavro {

namespace {

std::string windowKey(const std::string& app, const std::optional<std::string>& title) {
  // Keys are compared as Unicode text, so they are kept in composed form.
  if (!title) return Unicode::nfc(app);
  return Unicode::nfc(app + '\x1f' + *title);
}

std::int64_t saturatingElapsed(std::int64_t nowMs, std::int64_t sinceMs) {
  std::int64_t out = 0;
  if (__builtin_sub_overflow(nowMs, sinceMs, &out)) {
    return nowMs > sinceMs ? std::numeric_limits<std::int64_t>::max()
                           : std::numeric_limits<std::int64_t>::min();
  }
  return out;
}

}  // namespace

CaptureScheduler::CaptureScheduler(SchedulerConfig cfg)
    : cfg_(cfg), lastPersistMs_(std::numeric_limits<std::int64_t>::min()) {}

SchedulerDecision CaptureScheduler::onTick(const std::string& app,
                                           const std::optional<std::string>& title,
                                           std::int64_t nowMs, std::optional<std::int64_t> idleMs,
                                           bool typing) {
  auto countUnchanged = [this] {
    if (unchangedPolls_ != std::numeric_limits<std::uint32_t>::max()) ++unchangedPolls_;
  };

  if (idleMs && *idleMs >= cfg_.idleThresholdMs) {
    countUnchanged();
    return {false, false, cfg_.pollMaxMs};
  }

  std::string key = windowKey(app, title);
  const bool sameWindow = lastKey_ && *lastKey_ == key;
  const std::int64_t elapsed = saturatingElapsed(nowMs, lastPersistMs_);
  const std::int64_t limit = typing ? cfg_.typingHeartbeatMs : cfg_.heartbeatMs;

  // A clock that went backwards (elapsed < 0) counts as a passed interval: otherwise an
  // unchanged window would not be stored again until the clock caught up with the last store.
  if (sameWindow && elapsed >= 0 && elapsed < limit) {
    countUnchanged();
    const bool backOff = !typing && unchangedPolls_ >= cfg_.backoffAfter;
    return {false, false, backOff ? cfg_.pollMaxMs : cfg_.pollMinMs};
  }

  lastKey_ = std::move(key);
  lastPersistMs_ = nowMs;
  unchangedPolls_ = 0;
  return {true, !sameWindow, cfg_.pollMinMs};
}

}  // namespace tavro
