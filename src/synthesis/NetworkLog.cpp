/*
 * Keeps a bounded list of request entries, an offline flag and two running counts, each read or
 * changed under one mutex so that threads sharing the log see consistent values.
 */
#include "synthesis/NetworkLog.h"

#include <utility>

namespace tavro {

void NetworkLog::record(NetworkLogEntry entry) {
  std::lock_guard guard(lock_);
  // Drops one oldest entry, so the size never exceeds kCapacity: the 201st record leaves entries 2
  // through 201.
  if (ring_.size() >= kCapacity) ring_.erase(ring_.begin());
  ring_.push_back(std::move(entry));
}

std::vector<NetworkLogEntry> NetworkLog::snapshot() const {
  std::lock_guard guard(lock_);
  return ring_;
}

bool NetworkLog::isOffline() const {
  std::lock_guard guard(lock_);
  return offline_;
}

void NetworkLog::setOffline(bool offline) {
  std::lock_guard guard(lock_);
  offline_ = offline;
}

int64_t NetworkLog::requests() const {
  std::lock_guard guard(lock_);
  return requestCount_;
}

int64_t NetworkLog::errors() const {
  std::lock_guard guard(lock_);
  return errorCount_;
}

void NetworkLog::incrementRequests() {
  std::lock_guard guard(lock_);
  ++requestCount_;
}

void NetworkLog::incrementErrors() {
  std::lock_guard guard(lock_);
  ++errorCount_;
}

}  // namespace tavro
