#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "model/NetworkLogEntry.h"

namespace tavro {

// The in-memory record of this run's model requests and the home of the offline switch.
// One instance is shared (through std::shared_ptr) by the core and every Provider; it is
// never written to disk. Every operation takes the lock for its whole body only.
class NetworkLog {
 public:
  static constexpr size_t kCapacity = 200;

  NetworkLog() = default;
  NetworkLog(const NetworkLog&) = delete;
  NetworkLog& operator=(const NetworkLog&) = delete;

  // Appends one entry, dropping the oldest when the ring is full.
  void record(NetworkLogEntry entry);
  // A copy of the ring, oldest first.
  std::vector<NetworkLogEntry> snapshot() const;

  bool isOffline() const;
  void setOffline(bool offline);

  int64_t requests() const;
  int64_t errors() const;
  void incrementRequests();
  void incrementErrors();

 private:
  mutable std::mutex lock_;
  // Oldest first; a vector is fine at 200 entries and keeps snapshot() a plain copy.
  std::vector<NetworkLogEntry> ring_;
  int64_t requestCount_ = 0;
  int64_t errorCount_ = 0;
  bool offline_ = false;
};

}  // namespace tavro
