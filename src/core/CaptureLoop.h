#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <variant>

#include "core/AtomicBool.h"
#include "core/EventCount.h"
#include "core/SaveHealth.h"
#include "core/ScreenCapturer.h"
#include "core/WindowCollector.h"
#include "domain/CaptureScheduler.h"
#include "domain/GitContext.h"
#include "model/RawCapture.h"
#include "seams/Clock.h"
#include "seams/Sleeper.h"
#include "store/Store.h"
#include "store/WriteFailure.h"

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
  // Told the time of each window observation once the database has it, on the loop's
  // thread; may be empty.
  std::function<void(int64_t ts)> captureStored = nullptr;
  // Told how each frame file write went; may be empty.
  std::shared_ptr<SaveHealth> saveHealth = nullptr;
  // Rows kept in memory while the database cannot take them, at most.
  std::size_t maxHeldRows = 1000;
  // Raised each time the database takes a frame row, for the estimation loop; may be empty.
  std::shared_ptr<EventCount> framesStored = nullptr;
};

// The first stretch of the recording road: while recording, looks at the front window,
// stores the looks the scheduler picks as window observations, and keeps a frame (a PNG
// file and its `screenshot` row) unless it shows practically the last kept picture.
// The scheduler and the frame memory belong to the loop alone.
//
// Rows the database cannot take yet (another program holds it past the busy time-out, the
// disk is full) are kept in memory, in order, and written before any newer row as soon as
// it takes them again; their frame files stay meanwhile. Past maxHeldRows (by default over
// an hour of looks at the quickest pace, a few megabytes at most) the oldest are dropped,
// and that is said once on stderr.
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
  // A frame file written, or the error number of the write that failed.
  struct FrameFile {
    std::optional<std::string> path;
    int error = 0;
  };

  explicit CaptureLoop(CaptureLoopParts parts);

  // One look; returns how long to wait before the next one.
  std::chrono::milliseconds pass();
  // Looks until `stop` is requested; a look in progress (and its writes) is finished.
  void run(const std::stop_token& stop, Sleeper& sleeper);

  // The `screenshot.signals` line: app="…" window="…" repo="…" idle="…s", values unescaped.
  static std::string signalsText(const std::string& app, const std::optional<std::string>& title,
                                 const std::optional<std::string>& repo, int64_t idleSecs);
  // Creates `<ts>.png` in the folder (0600, never replacing a file: "<ts>-1.png", "-2", …
  // on a clash) and writes the bytes. The full path, or no path when nothing could be
  // written (a partly written file is removed) with the reason when there was one.
  static FrameFile writeFrameFile(const std::string& dir, int64_t ts,
                                  std::span<const std::uint8_t> png);

  // Rows waiting for the database to take them (tests).
  std::size_t heldRows() const { return held_.size(); }

 private:
  struct FrameRow {
    int64_t ts = 0;
    std::string path;
    std::string signals;
    std::optional<std::string> content;
  };
  using Row = std::variant<RawCapture, FrameRow>;

  std::chrono::milliseconds look();
  void keepFrameIfNew(int64_t now, bool windowChanged, const std::string& signals);
  bool refreshDue(int64_t now) const;
  // Writes the row, or holds it when rows are held already or the database cannot take it
  // yet. False when the database refused the row itself.
  bool storeRow(Row row);
  WriteFailure writeRow(const Row& row);
  // Writes held rows oldest first, up to the first the database still cannot take.
  void writeHeld();
  void hold(Row row);
  static void forget(const Row& row);

  CaptureLoopParts parts_;
  std::optional<CaptureScheduler> scheduler_;
  bool wasRecording_ = false;
  // The last kept frame; both change only once its file and row exist.
  std::optional<std::uint64_t> lastHash_;
  int64_t lastFrameMs_ = std::numeric_limits<int64_t>::min();
  std::deque<Row> held_;
  // Whether dropping held rows was said since rows were last all written.
  bool toldDropping_ = false;
};

}  // namespace tavro
