#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/FrameListing.h"
#include "model/OverviewRow.h"
#include "model/PendingFrame.h"
#include "model/RawCapture.h"
#include "model/SynthFrame.h"
#include "store/StoreAccess.h"

namespace tavro {

// Window observations (`raw_capture`) and screenshot frames (`screenshot`). A frame waits
// until the estimation loop estimates it (category "work" or "idle") or gives it up
// (estimated without a category). Spans are half-open: `from` inclusive, `to` exclusive.
class FrameStore {
 public:
  explicit FrameStore(StoreAccess access) : access_(access) {}

  // The new row id; 0 on failure.
  int64_t insertCapture(const RawCapture& capture);
  // The same, saying why the database did not take the row.
  WriteOutcome<int64_t> tryInsertCapture(const RawCapture& capture);
  int64_t capturesCountSince(int64_t sinceMs) const;
  // Newest first, the higher row id first among equal times.
  std::vector<RawCapture> recentCaptures(int64_t limit) const;

  // A new waiting frame; its row id, 0 on failure.
  int64_t insertScreenshot(int64_t ts, std::string_view path, std::string_view signals,
                           const std::optional<std::string>& content);
  WriteOutcome<int64_t> tryInsertScreenshot(int64_t ts, std::string_view path,
                                            std::string_view signals,
                                            const std::optional<std::string>& content);
  // The oldest waiting frame.
  std::optional<PendingFrame> nextPendingScreenshot() const;
  // The attempt count after adding 1; 0 when no frame has the id or the write failed.
  int64_t bumpFrameAttempts(int64_t id);
  // With a category the frame is estimated; without one it is given up.
  bool markFrameEstimated(int64_t id, const std::optional<std::string>& category,
                          const std::optional<std::string>& description,
                          const std::optional<std::string>& ocrText, int64_t estimatedAt);
  int64_t pendingFramesInRange(int64_t from, int64_t to) const;
  // The span's estimated frames, oldest first.
  std::vector<SynthFrame> framesForSynthesis(int64_t from, int64_t to) const;
  // How many frames framesForSynthesis gives for the span and the newest one's time (0
  // without frames), read without their texts: what a stored summary of the span is
  // checked against.
  struct EstimatedSpan {
    int64_t count = 0;
    int64_t newestTs = 0;
    friend bool operator==(const EstimatedSpan&, const EstimatedSpan&) = default;
  };
  std::optional<EstimatedSpan> estimatedSpan(int64_t from, int64_t to) const;
  // Every frame of the span in any state, oldest first.
  std::vector<FrameListing> framesInRange(int64_t from, int64_t to) const;
  // At most `limit` estimated frames of the span, thinned evenly over the whole span.
  std::vector<SynthFrame> evidenceFrames(int64_t from, int64_t to, int64_t limit) const;
  // The span's estimated frames for the statistics, oldest first. Days are local dates in
  // the time zone in force at the call.
  std::vector<OverviewRow> overviewRows(int64_t from, int64_t to) const;
  // The same rows passed one by one as they are read, without copying a year of them out;
  // false when the read failed part way (the rows passed so far do not count).
  bool forEachOverviewRow(int64_t from, int64_t to,
                          const std::function<void(const OverviewRowView&)>& fn) const;

 private:
  StoreAccess access_;
};

}  // namespace tavro
