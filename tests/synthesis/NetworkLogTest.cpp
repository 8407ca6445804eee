#include "synthesis/NetworkLog.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tavro {
namespace {

NetworkLogEntry entry(int64_t n) {
  NetworkLogEntry e;
  e.tsMs = n;
  e.feature = "synthesis";
  e.host = "example.test";
  e.path = "/v1/chat/completions";
  return e;
}

TEST(NetworkLog, StartsEmptyOnlineAndUncounted) {
  NetworkLog log;
  EXPECT_TRUE(log.snapshot().empty());
  EXPECT_EQ(log.requests(), 0);
  EXPECT_EQ(log.errors(), 0);
  EXPECT_FALSE(log.isOffline());
}

TEST(NetworkLog, RingKeepsTheLatest200InRecordingOrder) {
  for (int recorded : {199, 200, 201, 450}) {
    NetworkLog log;
    for (int i = 0; i < recorded; ++i) log.record(entry(i));
    auto snap = log.snapshot();
    const int kept = std::min(recorded, 200);
    ASSERT_EQ(static_cast<int>(snap.size()), kept) << recorded;
    for (int i = 0; i < kept; ++i) EXPECT_EQ(snap[i].tsMs, recorded - kept + i) << recorded;
  }
}

TEST(NetworkLog, SnapshotIsACopy) {
  NetworkLog log;
  log.record(entry(1));
  auto before = log.snapshot();
  log.record(entry(2));
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0].tsMs, 1);
  EXPECT_EQ(log.snapshot().size(), 2u);
}

TEST(NetworkLog, CountersAndFlagFromManyThreads) {
  NetworkLog log;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 1000; ++i) {
        log.incrementRequests();
        if (i % 2 == 0) log.incrementErrors();
        log.record(entry(t * 1000 + i));
        log.setOffline(i % 3 == 0);
        (void)log.isOffline();
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(log.requests(), 8000);
  EXPECT_EQ(log.errors(), 4000);
  EXPECT_EQ(log.snapshot().size(), 200u);
  log.setOffline(true);
  EXPECT_TRUE(log.isOffline());
  log.setOffline(false);
  EXPECT_FALSE(log.isOffline());
}

}  // namespace
}  // namespace tavro
