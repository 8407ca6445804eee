/*
 * Caches span summaries by span start under one mutex. A writer takes generation() before
 * computing and passes it to storeIfCurrent, which drops the result if invalidate has advanced the
 * generation since.
 */
#include "core/SynthMemCache.h"

#include <tuple>
#include <utility>

namespace tavro {

uint64_t SynthMemCache::generation() const { return generation_.load(); }

std::optional<SessionSummary> SynthMemCache::get(const Key& key) const {
  std::lock_guard guard(lock_);
  const auto it = entries_.find(key.from);
  // A stored entry for this start with another key counts as a miss.
  if (it == entries_.end() || !(it->second.key == key)) return std::nullopt;
  return it->second.summary;
}

bool SynthMemCache::storeIfCurrent(const Key& key, SessionSummary summary, uint64_t generation,
                                   const std::function<void()>& persist) {
  std::lock_guard guard(lock_);
  if (generation != generation_) return false;
  const auto it = entries_.find(key.from);
  // Compared as (frameCount, newestTs): 10 frames lose to a stored 12, and an equal key is stored
  // again.
  if (it != entries_.end() && std::tie(key.frameCount, key.newestTs) <
                                  std::tie(it->second.key.frameCount, it->second.key.newestTs)) {
    return false;
  }
  if (persist) persist();
  entries_.insert_or_assign(key.from, Entry{key, std::move(summary)});
  return true;
}

bool SynthMemCache::invalidate(const std::function<bool()>& change) {
  std::lock_guard guard(lock_);
  const bool held = change ? change() : true;
  ++generation_;
  entries_.clear();
  return held;
}

std::size_t SynthMemCache::size() const {
  std::lock_guard guard(lock_);
  return entries_.size();
}

}  // namespace tavro
