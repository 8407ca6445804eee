#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "core/AtomicBool.h"
#include "core/EventCount.h"
#include "core/TextRecognizer.h"
#include "seams/Clock.h"
#include "seams/Sleeper.h"
#include "store/Store.h"

namespace tavro {

// What the estimation loop works with, for the whole run.
struct EstimationLoopParts {
  std::shared_ptr<Store> store;
  std::shared_ptr<TextRecognizer> recognizer;
  std::shared_ptr<Clock> clock;
  // The recording switch, and what is raised when a frame is stored or a recording starts.
  // With both, the loop sleeps while recording is off and no frame waits, until one is
  // stored; without them it looks for frames on a timer.
  std::shared_ptr<const AtomicBool> recFlag = nullptr;
  std::shared_ptr<const EventCount> news = nullptr;
};

// The second stretch of the road: turns every kept frame, oldest first and whether or not
// recording is on, into an estimated one: its text read on the device and redacted, its
// category (work or idle) and label from the signals text. No model is involved.
//
// Frames left waiting by an earlier run are read at once at launch. While recording, the
// loop also looks for new frames every few seconds (a frame may reach the database by
// another way than the capture loop); while not, it sleeps until a frame is stored.
class EstimationLoop {
 public:
  // A frame whose file could not be read this often is given up.
  static constexpr int64_t kGiveUpAfter = 3;
  // The wait for a new frame while recording.
  static constexpr std::chrono::milliseconds kNothingWaiting{2000};
  static constexpr std::chrono::milliseconds kUnreadable{1000};
  // While the database refuses the estimate, the loop waits from the first to the last of
  // these, doubling, and keeps what it recognised.
  static constexpr std::chrono::milliseconds kFirstBackoff{2000};
  static constexpr std::chrono::milliseconds kLastBackoff{60000};

  explicit EstimationLoop(EstimationLoopParts parts);

  // One frame (or none); the wait before the next pass, zero to go on at once.
  std::chrono::milliseconds pass(const std::stop_token& stop = {});
  // Passes until `stop`; a recognition in progress is cut short and not written.
  void run(const std::stop_token& stop, Sleeper& sleeper);

  // How many times text recognition ran in this loop (for tests and benchmarks).
  int64_t recognitions() const { return recognitions_; }

 private:
  struct Result {
    int64_t frameId = 0;
    std::string category;
    std::string description;
    std::string ocr;
  };
  std::optional<std::string> readText(const std::vector<std::uint8_t>& file,
                                      const std::stop_token& stop);

  EstimationLoopParts parts_;
  // An estimate the database did not take yet; written again instead of read again.
  std::optional<Result> unsaved_;
  std::chrono::milliseconds backoff_{0};
  // The last pass read the database and found no frame waiting.
  bool nothingWaiting_ = false;
  // The pixels and text of the last few recognised pictures, the latest first: a still
  // screen keeps the same picture every two minutes, a user going back and forth between
  // windows brings the same pictures back, and reading one costs a second of CPU or more.
  struct Read {
    std::array<std::uint8_t, 32> digest{};
    std::optional<std::string> text;
  };
  static constexpr std::size_t kRemembered = 8;
  std::deque<Read> read_;
  int64_t recognitions_ = 0;
};

}  // namespace tavro
