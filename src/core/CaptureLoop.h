#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>

#include "core/AtomicBool.h"
#include "core/ScreenCapturer.h"
#include "core/WindowCollector.h"
#include "domain/CaptureScheduler.h"
#include "domain/GitContext.h"
#include "seams/Clock.h"
#include "seams/Sleeper.h"
#include "store/Store.h"

namespace tavro {

// What the capture loop works with, all for the whole run.
struct CaptureLoopParts {
  std::shared_ptr<AtomicBool> recFlag;
  std::shared_ptr<WindowCollector> collector;
  std::shared_ptr<ScreenCapturer> shotter;
  // Absent: no repository look-ups.
  std::shared_ptr<const GitContext> git;
  std::shared_ptr<Store> store;
  // Where frame files go; empty keeps no frames.
  std::string shotsDir;
  std::shared_ptr<Clock> clock;
};

// The first stretch of the recording road: while recording, looks at the front window,
// stores the looks the scheduler picks as window observations, and keeps a frame (a PNG
// file and its `screenshot` row) unless it shows practically the last kept picture.
// The scheduler and the frame memory belong to the loop alone.
class CaptureLoop {
 public:
  static constexpr SchedulerConfig kSchedulerConfig{5000, 30000, 60000, 300000, 3, 15000};
  // The wait while recording is off or no front window is known.
  static constexpr std::chrono::milliseconds kIdleWait{5000};
  // A key press this recent counts as typing.
  static constexpr double kTypingSecs = 4.0;
  // More differing bits than this make a new picture.
  static constexpr int kFrameBits = 10;
  // An unchanged picture is kept again after this long.
  static constexpr int64_t kFrameRefreshMs = 120000;

  explicit CaptureLoop(CaptureLoopParts parts);

  // One look; returns how long to wait before the next one.
  std::chrono::milliseconds pass();
  // Looks until `stop` is requested; a look in progress (and its writes) is finished.
  void run(const std::stop_token& stop, Sleeper& sleeper);

  // The `screenshot.signals` line: app="…" window="…" repo="…" idle="…s", values unescaped.
  static std::string signalsText(const std::string& app, const std::optional<std::string>& title,
                                 const std::optional<std::string>& repo, int64_t idleSecs);
  // Creates `<ts>.png` in the folder (0600, never replacing a file: "<ts>-1.png", "-2", …
  // on a clash) and writes the bytes. The full path, or absent when nothing could be
  // written (a partly written file is removed).
  static std::optional<std::string> writeFrameFile(const std::string& dir, int64_t ts,
                                                   std::span<const std::uint8_t> png);

 private:
  void keepFrameIfNew(int64_t now, bool windowChanged, const std::string& signals);
  bool refreshDue(int64_t now) const;

  CaptureLoopParts parts_;
  std::optional<CaptureScheduler> scheduler_;
  bool wasRecording_ = false;
  // The last kept frame; both change only once its file and row exist.
  std::optional<std::uint64_t> lastHash_;
  int64_t lastFrameMs_ = std::numeric_limits<int64_t>::min();
};

}  // namespace tavro
