#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/NetworkLogEntry.h"
#include "seams/Clock.h"

namespace tavro {

// Content-free telemetry events, sent only with the user's consent. Every event is first
// appended as one JSON line to `diagnostics-queue.jsonl` in the data folder (mode 0600),
// then uploaded one request per event by passes that run one at a time on a worker thread
// of its own; events that fail wait in the file, oldest first, for the next pass, and so do
// those a pass had not reached when the object is destroyed.
//
// A host that cannot be reached costs little: the file keeps the newest events within a
// count and a size, a pass takes them in batches and ends at the first upload that gets no
// reply, and after a pass with a failure the passes asked for during a back-off (doubling
// up to an hour) send nothing. No timer runs: the first event, consent or start-up after
// the back-off sends what waits.
class Diagnostics {
 public:
  using DeviceHash = std::function<std::string()>;
  using IsOffline = std::function<bool()>;

  static constexpr const char* kQueueFileName = "diagnostics-queue.jsonl";
  // Past either limit the oldest events are dropped.
  static constexpr std::size_t kMaxQueuedEvents = 500;
  static constexpr std::size_t kMaxQueueBytes = 256 * 1024;
  // Events a pass takes out of the file at a time.
  static constexpr std::size_t kBatchSize = 20;
  static constexpr std::chrono::milliseconds kFirstBackoff{60 * 1000};
  static constexpr std::chrono::milliseconds kLastBackoff{60 * 60 * 1000};

  struct Options {
    std::string appVersion = "0";
    std::string buildNumber = "0";
    // Each upload ends after this long, connection included.
    std::chrono::milliseconds requestTimeout{15000};
    // Dates the events; the system's when none is given.
    std::shared_ptr<const Clock> clock = nullptr;
    // Told of every upload attempt once it ended (feature "diagnostics"), so the network
    // log lists these requests with the model's.
    std::function<void(NetworkLogEntry)> logRequest;
  };

  // Starts the worker and schedules one pass, so events of earlier runs go out soon. An
  // endpoint that is empty or no URL means no upload: events are neither kept nor sent,
  // since nothing would ever take them out of the file.
  // isOffline is called with this object's lock held: it may take the network log's lock
  // but nothing that could wait for this object.
  Diagnostics(std::string endpoint, DeviceHash deviceHash, const std::string& dataDir,
              bool consented, IsOffline isOffline, Options options);
  Diagnostics(std::string endpoint, DeviceHash deviceHash, const std::string& dataDir,
              bool consented, IsOffline isOffline)
      : Diagnostics(std::move(endpoint), std::move(deviceHash), dataDir, consented,
                    std::move(isOffline), Options()) {}
  // Ends the worker after the pass that runs now; passes not yet started are dropped (the
  // events stay in the file).
  ~Diagnostics() = default;
  Diagnostics(const Diagnostics&) = delete;
  Diagnostics& operator=(const Diagnostics&) = delete;

  // On: schedules a pass. Off: deletes the queue file; its events are never sent.
  void setConsent(bool on);
  // Queues one event with the extra keys "reason" and "detail". Never waits on the network.
  void report(const std::string& reportType, const std::string& reason,
              const std::map<std::string, std::string>& detail);
  // The same with the type `feature` + "_degraded".
  void reportDegraded(const std::string& feature, const std::string& reason,
                      const std::map<std::string, std::string>& detail);
  // Schedules one upload pass and returns at once.
  void flush();
  // Blocks until every pass scheduled so far has ended. For shutdown and tests.
  void waitForPasses();

  const std::string& queuePath() const { return queuePath_; }

  // "major.minor.patch" from a version text such as a kernel release ("6.1.0-18-amd64"),
  // missing parts written as 0.
  static std::string osVersion(std::string_view release);
  // The running system's version.
  static std::string runningOsVersion();

 private:
  enum class Upload { Delivered, Refused, Unanswered };
  enum class Batch { Sent, Failed, Interrupted, Done };

  void queue(const std::string& reportType, const nlohmann::ordered_json& extra);
  void runPass(const std::stop_token& stop);
  Batch sendBatch(const std::stop_token& stop);
  Upload post(const std::string& line);
  void appendRawLocked(const std::string& bytes);
  // Puts events back before those queued meanwhile, so the file stays oldest first.
  void putBackLocked(const std::vector<std::string>& lines);
  // Replaces the file by these lines (none: removes it), the oldest dropped past the limits.
  bool rewriteLocked(std::vector<std::string> lines);
  void workerLoop(const std::stop_token& stop);

  const std::string endpoint_;
  const bool uploads_;
  const DeviceHash deviceHash_;
  const std::string appVersion_;
  const std::string buildNumber_;
  const std::string osVersion_;
  const std::string buildChannel_ = "release";
  const std::string queuePath_;
  const IsOffline isOffline_;
  const std::chrono::milliseconds requestTimeout_;
  const std::shared_ptr<const Clock> clock_;
  const std::function<void(NetworkLogEntry)> logRequest_;

  // Guards consented_ and every access to the queue file. Lock order: this lock, then the
  // network log's (through isOffline_); never the other way round.
  std::mutex lock_;
  bool consented_;

  // The serial worker: scheduled passes are counted, not queued as closures.
  std::mutex workerLock_;
  std::condition_variable_any workerWake_;
  std::condition_variable workerIdle_;
  int pendingPasses_ = 0;
  bool passRunning_ = false;
  // The back-off after a pass with a failure; only the worker reads and writes these.
  std::chrono::milliseconds backoff_{0};
  int64_t retryAtMs_ = 0;
  // Last, so that it is stopped and joined before anything it uses goes.
  std::jthread worker_;
};

}  // namespace tavro
