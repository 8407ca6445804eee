#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "model/SessionSummary.h"

namespace tavro {

// The run's memory cache of span summaries, one entry per span start, guarded by its own
// lock and stamped with a generation that every invalidation advances.
class SynthMemCache {
 public:
  // A summary is valid for a request while the span's estimated frames are the same: the
  // span end is not part of the key.
  struct Key {
    int64_t from = 0;
    int64_t frameCount = 0;
    // The newest estimated frame's time; 0 without frames.
    int64_t newestTs = 0;

    friend bool operator==(const Key&, const Key&) = default;
  };

  SynthMemCache() = default;
  SynthMemCache(const SynthMemCache&) = delete;
  SynthMemCache& operator=(const SynthMemCache&) = delete;

  // Take it before reading a computation's inputs and hand it to storeIfCurrent; a result
  // whose generation is no longer the current one was made before a change and must not be
  // shown either. Read without the lock, so it never waits on a change in progress.
  uint64_t generation() const;

  std::optional<SessionSummary> get(const Key& key) const;

  // Keeps the summary when no invalidation happened since `generation` was taken and the
  // entry for its span start (if any) is not newer: more frames, or as many with a newer
  // last one. `persist` runs first, under the same lock, only when the summary is kept.
  // True when kept.
  bool storeIfCurrent(const Key& key, SessionSummary summary, uint64_t generation,
                      const std::function<void()>& persist = {});

  // Runs `change` (a write that drops the persisted summaries in its own transaction), then
  // advances the generation and empties the cache, all under the same lock, so no
  // computation that started before the change can store its result afterwards. The
  // generation advances whatever the change answers; its answer is returned.
  bool invalidate(const std::function<bool()>& change = {});

  std::size_t size() const;

 private:
  struct Entry {
    Key key;
    SessionSummary summary;
  };

  // Held across `persist` and `change` (short writes to the local database): the store's
  // own lock nests inside this one and never the other way round.
  mutable std::mutex lock_;
  // Written under the lock only.
  std::atomic<uint64_t> generation_{0};
  std::unordered_map<int64_t, Entry> entries_;
};

}  // namespace tavro
