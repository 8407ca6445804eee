/*
 * Exercises Diagnostics by reporting events and then checking two things: the queue file it keeps
 * in a temporary folder, and the bodies that reach Collector, a local endpoint that can refuse,
 * stall or withhold its replies. Rig builds each Diagnostics over that folder with a switchable
 * offline flag, a fake clock for the back-off and an optional request logger. Two Diagnostics
 * built by one Rig share the folder, so they share one queue file. Each test calls waitForPasses
 * before reading the file or the posts, so every pass has finished. The last tests map
 * CrashReporter payloads to events and turn a killed child's crash marker into one event.
 */
#include "synthesis/Diagnostics.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/CrashHook.h"
#include "support/ChildTest.h"
#include "support/EndlessReply.h"
#include "support/FakeClock.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "synthesis/CrashReporter.h"

namespace tavro {
namespace {

using nlohmann::json;
using testsupport::LoopbackServer;

// A diagnostics endpoint that records every post and answers with the status the test
// chooses for the n-th one.
class Collector {
 public:
  Collector() {
    server_.server().Post("/api/diagnostics",
                          [this](const httplib::Request& req, httplib::Response& res) {
                            // The post is recorded and waiters are woken before beforeAnswer runs,
                            // so a test can hold or delay the reply while waitForPosts already
                            // sees the post.
                            size_t index = 0;
                            {
                              std::lock_guard guard(mutex_);
                              // Zero-based: the first post gets index 0, which is also its slot in
                              // statuses and the argument to beforeAnswer.
                              index = posts_.size();
                              posts_.push_back(req.body);
                              headers_.push_back(req.headers);
                            }
                            arrived_.notify_all();
                            if (beforeAnswer) beforeAnswer(index);
                            // Posts past the end of statuses get 201; with statuses {500, 201}, a
                            // third post would also get 201.
                            res.status = index < statuses.size() ? statuses[index] : 201;
                            if (body) body(res);
                          });
    server_.start();
  }
  [[nodiscard]] std::string url() const { return server_.url("/api/diagnostics"); }
  std::vector<std::string> posts() {
    std::lock_guard guard(mutex_);
    return posts_;
  }
  httplib::Headers headers(size_t i) {
    std::lock_guard guard(mutex_);
    return headers_.at(i);
  }
  // Gives up after 5 seconds and returns false, so a test that asserts on it fails instead of
  // hanging.
  bool waitForPosts(size_t n) {
    std::unique_lock guard(mutex_);
    return arrived_.wait_for(guard, std::chrono::seconds(5), [&] { return posts_.size() >= n; });
  }
  void stop() { server_.stop(); }

  // The handler reads these without taking the mutex, so tests set them before anything can post.
  std::vector<int> statuses;
  std::function<void(size_t)> beforeAnswer;
  std::function<void(httplib::Response&)> body;

 private:
  LoopbackServer server_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> posts_;
  std::vector<httplib::Headers> headers_;
};

// A file that does not exist reads as an empty string.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A final newline adds no empty element, but empty lines inside the text are kept as empty
// strings.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

struct Rig {
  test::TempDir dir;
  std::atomic<bool> offline{false};
  std::chrono::milliseconds timeout{2000};
  // Copied into the options by make, so it must be set before make is called.
  std::function<void(NetworkLogEntry)> logRequest;
  // Times the events and the back-off after a failed pass.
  std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>(1'700'000'000'000);
  // Each call builds a separate Diagnostics over the same folder; tests use this to mimic a
  // restart or a second endpoint sharing one queue.
  std::unique_ptr<Diagnostics> make(const std::string& endpoint, bool consented) {
    Diagnostics::Options options;
    options.appVersion = "0.1.0";
    options.buildNumber = "7";
    options.requestTimeout = timeout;
    options.logRequest = logRequest;
    options.clock = clock;
    return std::make_unique<Diagnostics>(
        endpoint, [] { return std::string("0123456789abcdef"); }, dir.path(), consented,
        [this] { return offline.load(); }, options);
  }
  [[nodiscard]] std::string queue() const {
    return readFile(dir.file(Diagnostics::kQueueFileName));
  }
  // Three events queued while offline, then online again; the queue's lines.
  std::vector<std::string> queueThreeOffline(Diagnostics& diagnostics) {
    offline = true;
    for (int i = 0; i < 3; ++i) diagnostics.report("crash", "", {{"count", std::to_string(i)}});
    // Waits so that the file holds all three lines before it is read.
    diagnostics.waitForPasses();
    std::vector<std::string> queued = lines(queue());
    offline = false;
    return queued;
  }
  [[nodiscard]] bool queueExists() const {
    return std::filesystem::exists(dir.file(Diagnostics::kQueueFileName));
  }
};

TEST(Diagnostics, EveryUploadIsLoggedWithItsStatusAndSizes) {
  Collector collector;
  collector.statuses = {500, 201};
  collector.body = [](httplib::Response& res) {
    res.set_content("{\"ok\":1}", "application/json");
  };
  Rig rig;
  std::mutex lock;
  std::vector<NetworkLogEntry> logged;
  rig.logRequest = [&](NetworkLogEntry entry) {
    std::lock_guard guard(lock);
    logged.push_back(std::move(entry));
  };
  auto diagnostics = rig.make(collector.url(), true);
  diagnostics->report("crash", "", {{"count", "1"}});
  diagnostics->waitForPasses();
  // Moves past the first back-off; a flush inside that window would send nothing, as the back-off
  // test shows.
  rig.clock->advance(Diagnostics::kFirstBackoff.count());
  diagnostics->flush();
  diagnostics->waitForPasses();
  ASSERT_EQ(collector.posts().size(), 2u);

  std::lock_guard guard(lock);
  ASSERT_EQ(logged.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(logged[i].feature, "diagnostics");
    EXPECT_EQ(logged[i].host, "127.0.0.1");
    EXPECT_EQ(logged[i].path, "/api/diagnostics");
    EXPECT_EQ(logged[i].reqBytes, static_cast<int64_t>(collector.posts()[i].size()));
    EXPECT_GT(logged[i].tsMs, 0);
  }
  EXPECT_EQ(logged[0].status, 500);
  // The 500 reply has no body set by the test, while the 201 reply carries the 8-byte {"ok":1}.
  EXPECT_EQ(logged[0].respBytes, 0);  // a refused upload's reply is not counted
  EXPECT_EQ(logged[1].status, 201);
  EXPECT_EQ(logged[1].respBytes, 8);
}

TEST(Diagnostics, EachEventIsOneRequestAndOnlyFailuresStayQueued) {
  Collector collector;
  // Only the second event is refused, so only its line should remain in the queue afterwards.
  collector.statuses = {201, 500, 201};
  Rig rig;
  rig.offline = true;
  auto diagnostics = rig.make(collector.url(), true);
  diagnostics->report("crash", "", {{"count", "1"}});
  diagnostics->reportDegraded("synthesis", "auth", {{"model", "m/x"}, {"frames", "12"}});
  diagnostics->report("hang", "", {{"count", "3"}});
  diagnostics->waitForPasses();
  EXPECT_TRUE(collector.posts().empty());

  struct stat info {};
  ASSERT_EQ(::stat(diagnostics->queuePath().c_str(), &info), 0);
  // The queue file must be readable and writable by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const std::vector<std::string> queued = lines(rig.queue());
  ASSERT_EQ(queued.size(), 3u);

  json degraded = json::parse(queued[1]);
  EXPECT_EQ(degraded["reportType"], "synthesis_degraded");
  EXPECT_EQ(degraded["reason"], "auth");
  EXPECT_EQ(degraded["detail"], json({{"model", "m/x"}, {"frames", "12"}}));
  EXPECT_EQ(degraded["appVersion"], "0.1.0");
  EXPECT_EQ(degraded["buildNumber"], "7");
  EXPECT_EQ(degraded["buildChannel"], "release");
  EXPECT_EQ(degraded["deviceHash"], "0123456789abcdef");
  // Nine fields in all; the one not checked here is not pinned by this test.
  EXPECT_EQ(degraded.size(), 9u);
  const std::string ts = degraded["timestamp"];
  // A 20-character UTC time: a 10-character date, T, an 8-character time and Z, so the seconds
  // carry no fraction.
  EXPECT_EQ(ts.size(), 20u) << ts;
  EXPECT_EQ(ts[10], 'T');
  EXPECT_EQ(ts.back(), 'Z');
  EXPECT_EQ(queued[1].find(' '), std::string::npos) << "compact JSON";

  rig.offline = false;
  diagnostics->flush();
  diagnostics->waitForPasses();
  const auto posts = collector.posts();
  ASSERT_EQ(posts.size(), 3u);
  // Each post is exactly one queued line, byte for byte, in queue order.
  EXPECT_EQ(posts, queued);
  const auto headers = collector.headers(0);
  EXPECT_EQ(headers.find("Content-Type")->second, "application/json");
  // The uploads carry no credentials or device header; the device hash travels only inside the
  // body.
  EXPECT_EQ(headers.count("Authorization"), 0u);
  EXPECT_EQ(headers.count("X-Tavro-Device"), 0u);
  EXPECT_EQ(rig.queue(), queued[1] + "\n");
}

TEST(Diagnostics, RefusedOrLateUploadsStayQueued) {
  Collector collector;
  // The 302 is not followed, and the 200 comes after 2.5 seconds, past the Rig's 2-second
  // time-out; none of the three counts as delivered.
  collector.statuses = {302, 404, 200};
  collector.beforeAnswer = [](size_t index) {
    if (index == 2) std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  };
  Rig rig;
  rig.offline = true;
  auto diagnostics = rig.make(collector.url(), true);
  for (int i = 0; i < 3; ++i) diagnostics->report("crash", "", {{"count", std::to_string(i)}});
  // A transport failure: nothing listens there.
  int closedPort = 0;
  {
    // Started and then destroyed, so its port is known and nothing listens on it afterwards.
    LoopbackServer probe;
    closedPort = probe.port();
    probe.start();
  }
  auto unreachable = rig.make("http://127.0.0.1:" + std::to_string(closedPort) + "/x", true);
  const std::string before = rig.queue();
  rig.offline = false;
  unreachable->flush();
  unreachable->waitForPasses();
  // A transport failure leaves the shared file exactly as it was.
  EXPECT_EQ(rig.queue(), before);

  diagnostics->flush();
  diagnostics->waitForPasses();
  EXPECT_EQ(collector.posts().size(), 3u);
  // Three posts reached the collector, yet none was accepted, so the file is unchanged.
  EXPECT_EQ(rig.queue(), before);
}

// A host that gives no reply, at once or only after the time-out, is tried once per pass:
// that upload ends the pass and every event stays queued in its order. Passes asked for
// during the back-off send nothing; the back-off doubles after each failed pass, up to an
// hour.
TEST(Diagnostics, AHostWithoutReplyIsTriedOncePerPassAfterABackOff) {
  int closedPort = 0;
  {
    LoopbackServer probe;
    // The probe is never started; once it is destroyed, its port has no listener.
    closedPort = probe.port();
  }
  Collector stalled;
  // 700 ms is past the 300 ms time-out the Rig sets below, so the stalled host counts as giving no
  // reply.
  stalled.beforeAnswer = [](size_t) {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
  };
  for (const std::string& endpoint :
       {"http://127.0.0.1:" + std::to_string(closedPort) + "/api/diagnostics", stalled.url()}) {
    const bool down = endpoint != stalled.url();
    Rig rig;
    rig.timeout = std::chrono::milliseconds(300);
    std::atomic<int> attempts{0};
    rig.logRequest = [&attempts](const NetworkLogEntry&) { ++attempts; };
    auto diagnostics = rig.make(endpoint, true);
    // Lets any pass started at construction finish before attempts are counted.
    diagnostics->waitForPasses();
    std::vector<std::string> queued = rig.queueThreeOffline(*diagnostics);
    diagnostics->flush();
    diagnostics->waitForPasses();
    // Three queued events, yet one attempt: the failed upload ends the pass.
    EXPECT_EQ(attempts, 1) << endpoint;
    EXPECT_EQ(lines(rig.queue()), queued) << endpoint;

    // A new event during the back-off is queued behind the others and sends nothing.
    diagnostics->report("hang", "", {{"count", "9"}});
    diagnostics->waitForPasses();
    EXPECT_EQ(attempts, 1) << endpoint;
    const std::vector<std::string> now = lines(rig.queue());
    ASSERT_EQ(now.size(), 4u) << endpoint;
    EXPECT_EQ(std::vector<std::string>(now.begin(), now.begin() + 3), queued) << endpoint;
    // The back-off schedule is checked only against the closed port, since the stalled host would
    // keep each attempt waiting.
    if (!down) continue;

    // Each wait, then the pass it allows: nothing a millisecond early, one upload on time.
    const std::vector<int64_t> waits = {60'000,    120'000,   240'000,   480'000,  960'000,
                                        1'920'000, 3'600'000, 3'600'000, 3'600'000};
    int expected = 1;
    for (const int64_t wait : waits) {
      // Each flush is paired with waitForPasses, so attempts is read only after the pass it
      // allowed has ended.
      rig.clock->advance(wait - 1);
      diagnostics->flush();
      diagnostics->waitForPasses();
      EXPECT_EQ(attempts, expected) << "1 ms before the end of a back-off of " << wait;
      rig.clock->advance(1);
      diagnostics->flush();
      diagnostics->waitForPasses();
      EXPECT_EQ(attempts, ++expected) << "at the end of a back-off of " << wait;
    }
    // Every attempt failed, so all four lines are still queued.
    EXPECT_EQ(lines(rig.queue()).size(), 4u);
  }
}

// A host that answers but fails every upload gets one batch per pass; once it takes them,
// the whole queue goes, batch after batch, oldest first, and the back-off starts afresh.
TEST(Diagnostics, AFailingHostGetsOneBatchPerPassUntilItRecovers) {
  Collector collector;
  // Ten more than one batch, so sending the whole queue takes two batches.
  const size_t queuedCount = Diagnostics::kBatchSize + 10;
  // The first kBatchSize posts get 500, the next queuedCount get 201, and the post after those
  // gets 503.
  collector.statuses.assign(Diagnostics::kBatchSize, 500);
  collector.statuses.resize(Diagnostics::kBatchSize + queuedCount, 201);
  collector.statuses.push_back(503);
  Rig rig;
  rig.offline = true;
  auto diagnostics = rig.make(collector.url(), true);
  for (size_t i = 0; i < queuedCount; ++i) {
    diagnostics->report("crash", "", {{"count", std::to_string(i)}});
  }
  diagnostics->waitForPasses();
  const std::vector<std::string> queued = lines(rig.queue());
  ASSERT_EQ(queued.size(), queuedCount);
  rig.offline = false;

  diagnostics->flush();
  diagnostics->waitForPasses();
  // A host that answers gets a full batch per pass, unlike a silent host, and the refused batch
  // stays queued.
  EXPECT_EQ(collector.posts(),
            std::vector<std::string>(queued.begin(), queued.begin() + Diagnostics::kBatchSize));
  EXPECT_EQ(lines(rig.queue()), queued);

  rig.clock->advance(Diagnostics::kFirstBackoff.count());
  diagnostics->flush();
  diagnostics->waitForPasses();
  const auto posts = collector.posts();
  ASSERT_EQ(posts.size(), Diagnostics::kBatchSize + queuedCount);
  // After the back-off, both batches go in queue order and the file is removed once empty.
  EXPECT_EQ(std::vector<std::string>(posts.begin() + Diagnostics::kBatchSize, posts.end()), queued);
  EXPECT_FALSE(rig.queueExists());

  // A later failure waits the first back-off again, not a doubled one.
  diagnostics->report("hang", "", {{"count", "1"}});
  // This post gets the 503; one plain kFirstBackoff is then enough for the retry, which runs past
  // statuses and gets 201.
  diagnostics->waitForPasses();
  rig.clock->advance(Diagnostics::kFirstBackoff.count());
  diagnostics->flush();
  diagnostics->waitForPasses();
  EXPECT_EQ(collector.posts().size(), Diagnostics::kBatchSize + queuedCount + 2);
  EXPECT_FALSE(rig.queueExists());
}

// The queue keeps the newest events within a count and a size, whoever wrote them: events
// queued while offline, a file an earlier run left past the limits, failed events put back.
TEST(Diagnostics, TheQueueKeepsTheNewestEventsWithinItsLimits) {
  const auto countOf = [](const std::string& line) {
    return json::parse(line)["detail"]["count"].get<std::string>();
  };
  struct Case {
    const char* name;
    size_t events;
    size_t reasonBytes;
  };
  // By count: seven events more than the limit. By size: 2000-byte reasons, meant to reach the
  // byte limit first.
  for (const Case& c :
       {Case{"by count", Diagnostics::kMaxQueuedEvents + 7, 0}, Case{"by size", 200, 2000}}) {
    Rig rig;
    rig.offline = true;
    // The Rig stays offline, so this endpoint is never contacted.
    auto diagnostics = rig.make("http://127.0.0.1:9/api/diagnostics", true);
    for (size_t i = 0; i < c.events; ++i) {
      diagnostics->report("crash", std::string(c.reasonBytes, 'r'), {{"count", std::to_string(i)}});
    }
    diagnostics->waitForPasses();
    const std::string queue = rig.queue();
    const std::vector<std::string> kept = lines(queue);
    EXPECT_LE(kept.size(), Diagnostics::kMaxQueuedEvents) << c.name;
    EXPECT_LE(queue.size(), Diagnostics::kMaxQueueBytes) << c.name;
    // Full: one more event of the same size would not fit.
    EXPECT_TRUE(kept.size() == Diagnostics::kMaxQueuedEvents ||
                queue.size() + kept.back().size() + 1 > Diagnostics::kMaxQueueBytes)
        << c.name;
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(countOf(kept.back()), std::to_string(c.events - 1)) << c.name;
    // The kept lines are the newest run with no gap; in the count case the front is event 7.
    EXPECT_EQ(countOf(kept.front()), std::to_string(c.events - kept.size())) << c.name;
  }

  // An earlier run's file past the limits, and a host that refuses: the batch sent is put
  // back in front of the rest, and the oldest lines go.
  Rig rig;
  {
    // A file from an earlier run, longer than the queue may hold.
    std::ofstream out(rig.dir.file(Diagnostics::kQueueFileName), std::ios::binary);
    for (int i = 0; i < 1200; ++i) out << "{\"n\":" << i << "}\n";
  }
  Collector refusing;
  refusing.statuses.assign(Diagnostics::kBatchSize, 400);
  auto diagnostics = rig.make(refusing.url(), true);
  diagnostics->waitForPasses();
  // The pass at construction sends one batch, all refused with 400, and the pass ends there.
  EXPECT_EQ(refusing.posts().size(), Diagnostics::kBatchSize);
  const std::vector<std::string> kept = lines(rig.queue());
  ASSERT_EQ(kept.size(), Diagnostics::kMaxQueuedEvents);
  EXPECT_EQ(kept.front(), "{\"n\":700}");
  EXPECT_EQ(kept.back(), "{\"n\":1199}");
  struct stat info {};
  ASSERT_EQ(::stat(diagnostics->queuePath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(Diagnostics, EndlessReplyEndsTheUploadAndTheEventStaysQueued) {
  // 64 MiB, a limit on the endless reply so the server side stops even if the client keeps
  // reading.
  constexpr std::size_t kSafetyNet = 64u << 20;
  std::atomic<std::size_t> sent{0};
  Collector collector;
  collector.body = [&sent](httplib::Response& res) {
    testsupport::streamEndlessReply(res, sent, kSafetyNet);
  };
  Rig rig;
  // Far beyond what reading the safety net takes: only the cap can end the upload early.
  rig.timeout = std::chrono::seconds(60);
  rig.offline = true;
  auto diagnostics = rig.make(collector.url(), true);
  diagnostics->report("crash", "", {{"count", "1"}});
  diagnostics->waitForPasses();
  const std::string queued = rig.queue();
  rig.offline = false;
  diagnostics->flush();
  diagnostics->waitForPasses();
  EXPECT_EQ(collector.posts().size(), 1u);
  // Fewer bytes sent than the safety net means the client stopped reading on its own.
  EXPECT_LT(sent.load(), kSafetyNet) << "the upload read on past its cap";
  EXPECT_EQ(rig.queue(), queued);
}

TEST(Diagnostics, WithoutAnEndpointNothingIsKept) {
  // A build without a diagnostics service: events would only pile up in the file.
  for (const std::string endpoint : {"", "not a url"}) {
    Rig rig;
    auto diagnostics = rig.make(endpoint, true);
    diagnostics->report("crash", "", {{"count", "1"}});
    // Consent given again must not start a queue either.
    diagnostics->setConsent(true);
    diagnostics->reportDegraded("synthesis", "auth", {});
    diagnostics->flush();
    diagnostics->waitForPasses();
    EXPECT_FALSE(rig.queueExists()) << endpoint;
  }
}

TEST(Diagnostics, WithoutConsentNothingIsBuiltKeptOrSent) {
  Collector collector;
  Rig rig;
  auto diagnostics = rig.make(collector.url(), false);
  diagnostics->report("crash", "", {{"count", "1"}});
  diagnostics->waitForPasses();
  EXPECT_FALSE(rig.queueExists());

  rig.offline = true;
  // Offline, so the event is written to the file and not sent.
  diagnostics->setConsent(true);
  diagnostics->report("crash", "", {{"count", "1"}});
  diagnostics->waitForPasses();
  ASSERT_TRUE(rig.queueExists());
  diagnostics->setConsent(false);
  // Withdrawing consent removes the queue file at once.
  EXPECT_FALSE(rig.queueExists());
  rig.offline = false;
  diagnostics->flush();
  diagnostics->waitForPasses();
  EXPECT_TRUE(collector.posts().empty());
}

TEST(Diagnostics, WithdrawingConsentDuringAnUploadSendsNothingFurther) {
  Collector collector;
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  collector.beforeAnswer = [&](size_t index) {
    if (index != 0) return;
    std::unique_lock lock(mutex);
    // A bounded wait, so the server thread does not hang for good if the test fails before
    // release.
    released.wait_for(lock, std::chrono::seconds(5), [&] { return release; });
  };
  collector.statuses = {500};
  Rig rig;
  rig.offline = true;
  auto diagnostics = rig.make(collector.url(), true);
  for (int i = 0; i < 3; ++i) diagnostics->report("hang", "", {{"count", std::to_string(i)}});
  rig.offline = false;
  diagnostics->flush();
  ASSERT_TRUE(collector.waitForPosts(1));
  // Withdrawn while the first upload waits for its reply; that reply then comes back as 500.
  diagnostics->setConsent(false);
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
  diagnostics->waitForPasses();
  EXPECT_EQ(collector.posts().size(), 1u);
  // The failed first event is not put back either.
  EXPECT_FALSE(rig.queueExists());
}

TEST(Diagnostics, OfflineSendsNothingUntilTheNextPass) {
  Collector collector;
  Rig rig;
  rig.offline = true;
  {
    auto diagnostics = rig.make(collector.url(), true);
    diagnostics->report("crash", "", {{"count", "1"}});
    diagnostics->report("crash", "", {{"count", "2"}});
    // Leaving this scope destroys the object; the events stay in the file.
    diagnostics->waitForPasses();
  }
  // Across a restart the events wait in the file.
  auto diagnostics = rig.make(collector.url(), true);
  // Still offline, so the pass at construction sends nothing.
  diagnostics->waitForPasses();
  EXPECT_TRUE(collector.posts().empty());
  EXPECT_EQ(lines(rig.queue()).size(), 2u);
  // Going online alone schedules nothing.
  rig.offline = false;
  // Time for a pass to run if going online alone started one; none should.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(collector.posts().empty());
  // A new report starts a pass that sends both old events and this one.
  diagnostics->report("crash", "", {{"count", "3"}});
  diagnostics->waitForPasses();
  EXPECT_EQ(collector.posts().size(), 3u);
  EXPECT_FALSE(rig.queueExists());
}

TEST(Diagnostics, GoingOfflineDuringAnUploadKeepsTheRestQueued) {
  // The event in flight when the user goes offline is sent or kept, as its reply says.
  for (const int status : {201, 500}) {
    Rig rig;
    Collector collector;
    collector.statuses = {status};
    // Goes offline while the first post is being answered, so the pass must stop after it.
    collector.beforeAnswer = [&rig](size_t index) {
      if (index == 0) rig.offline = true;
    };
    rig.offline = true;
    auto diagnostics = rig.make(collector.url(), true);
    std::vector<std::string> queued = rig.queueThreeOffline(*diagnostics);
    ASSERT_EQ(queued.size(), 3u);
    diagnostics->flush();
    diagnostics->waitForPasses();
    EXPECT_EQ(collector.posts().size(), 1u) << status;
    // A 201 removes the first line; a 500 keeps it in front.
    if (status == 201) queued.erase(queued.begin());
    EXPECT_EQ(lines(rig.queue()), queued) << status;
  }
}

TEST(Diagnostics, ClosingDuringAnUploadKeepsTheRestQueued) {
  Rig rig;
  Collector collector;
  // Long enough that the object is destroyed while the first upload is in flight.
  collector.beforeAnswer = [](size_t index) {
    // Gives the test time to destroy the object while this reply is pending.
    if (index == 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  rig.offline = true;
  auto diagnostics = rig.make(collector.url(), true);
  std::vector<std::string> queued = rig.queueThreeOffline(*diagnostics);
  ASSERT_EQ(queued.size(), 3u);
  diagnostics->flush();
  ASSERT_TRUE(collector.waitForPosts(1));
  // After reset returns, the queue already lacks the first line, so destruction lets the in-flight
  // upload finish and records its 201.
  diagnostics.reset();
  EXPECT_EQ(collector.posts().size(), 1u);
  queued.erase(queued.begin());
  EXPECT_EQ(lines(rig.queue()), queued);
}

// Makes files in a folder undeletable while it lives: by its mode for an ordinary user,
// by the immutable flag for root. `works` is false where neither is possible.
class UndeletableFolder {
 public:
  // Tries a read-only folder mode first; the immutable flag is the fallback for when the mode does
  // not stop deletion.
  explicit UndeletableFolder(const std::string& path) : path_(path) {
    const std::string probe = path + "/probe";
    { std::ofstream(probe) << "x"; }
    ::chmod(path.c_str(), 0500);
    // Deleting the probe succeeds where the mode does not bind, as for root; a failure means the
    // mode is enough.
    if (::unlink(probe.c_str()) != 0) {
      works = true;
      return;
    }
    ::chmod(path.c_str(), 0700);
    fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      // Needs the privilege to set the immutable flag; without it works stays false.
      works = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
    }
  }
  // Clears the flag and gives back write permission so TempDir can remove the folder.
  ~UndeletableFolder() {
    if (fd_ >= 0) {
      int flags = 0;
      if (::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
      }
      ::close(fd_);
    }
    ::chmod(path_.c_str(), 0700);
  }
  bool works = false;

 private:
  std::string path_;
  int fd_ = -1;
};

TEST(Diagnostics, QueueThatCannotBeDeletedIsNotSent) {
  Collector collector;
  Rig rig;
  rig.offline = true;
  auto diagnostics = rig.make(collector.url(), true);
  diagnostics->report("crash", "", {{"count", "1"}});
  diagnostics->report("crash", "", {{"count", "2"}});
  diagnostics->waitForPasses();
  const std::string queued = rig.queue();
  {
    UndeletableFolder locked(rig.dir.path());
    // GTEST_SKIP returns from the test, and locked is destroyed on the way out.
    if (!locked.works) GTEST_SKIP() << "cannot make a folder's files undeletable here";
    rig.offline = false;
    diagnostics->flush();
    diagnostics->waitForPasses();
    // Sending what stays in the file would send it again at every pass.
    EXPECT_TRUE(collector.posts().empty());
    EXPECT_EQ(rig.queue(), queued);
  }
  // Once the folder is writable again, both events go and the file is removed.
  diagnostics->flush();
  diagnostics->waitForPasses();
  EXPECT_EQ(collector.posts().size(), 2u);
  EXPECT_FALSE(rig.queueExists());
}

TEST(Diagnostics, EmptyLinesAreSkippedAndOtherLinesPostedAsTheyAre) {
  Collector collector;
  Rig rig;
  {
    std::ofstream out(rig.dir.file(Diagnostics::kQueueFileName), std::ios::binary);
    // Empty lines and a line that is not JSON.
    out << "\n{\"a\":1}\n\nnot json\n";
  }
  auto diagnostics = rig.make(collector.url(), true);
  diagnostics->waitForPasses();
  // Empty lines are dropped; every other line is posted unchanged, even when it is not JSON.
  EXPECT_EQ(collector.posts(), (std::vector<std::string>{"{\"a\":1}", "not json"}));
  EXPECT_FALSE(rig.queueExists());
}

TEST(Diagnostics, OsVersion) {
  EXPECT_EQ(Diagnostics::osVersion("14.5"), "14.5.0");
  EXPECT_EQ(Diagnostics::osVersion("6.1.0-18-amd64"), "6.1.0");
  EXPECT_EQ(Diagnostics::osVersion("5.15.153.1-microsoft-standard-WSL2"), "5.15.153");
  EXPECT_EQ(Diagnostics::osVersion("6"), "6.0.0");
  EXPECT_EQ(Diagnostics::osVersion(""), "0.0.0");
  // Only checks that the running version is made of digits and dots.
  EXPECT_EQ(Diagnostics::runningOsVersion().find_first_not_of("0123456789."), std::string::npos);
}

TEST(CrashReporter, PayloadsBecomeCountEvents) {
  Rig rig;
  rig.offline = true;
  auto diagnostics = std::shared_ptr<Diagnostics>(rig.make("http://127.0.0.1:9/x", true));
  CrashReporter reporter(diagnostics);

  DiagnosticPayload failures;
  failures.crashDiagnostics = 2;
  failures.hangDiagnostics = 1;
  failures.cpuExceptionDiagnostics = 0;
  DiagnosticPayload disk;
  disk.diskWriteExceptionDiagnostics = 4;
  // The empty payload, the zero CPU count and the empty vector on the next line add no events.
  reporter.didReceive(std::vector<DiagnosticPayload>{failures, DiagnosticPayload{}, disk});
  reporter.didReceive(std::vector<DiagnosticPayload>{});

  MetricPayload launchOnly;
  launchOnly.launchMetrics = MetricPayload::LaunchMetrics{MetricPayload::Histogram{5}};
  MetricPayload both;
  both.responsivenessMetrics = MetricPayload::ResponsivenessMetrics{MetricPayload::Histogram{3}};
  both.launchMetrics = MetricPayload::LaunchMetrics{MetricPayload::Histogram{6}};
  MetricPayload noHistogram;
  noHistogram.responsivenessMetrics = MetricPayload::ResponsivenessMetrics{};
  // The responsiveness payload without a histogram adds no event.
  reporter.didReceive(std::vector<MetricPayload>{launchOnly, noHistogram, both});
  diagnostics->waitForPasses();

  std::vector<std::pair<std::string, json>> events;
  for (const std::string& line : lines(rig.queue())) {
    json event = json::parse(line);
    EXPECT_EQ(event["reason"], "");
    events.emplace_back(event["reportType"], event["detail"]);
  }
  // Nonzero counts become events in payload order; the launch histogram becomes launchBuckets and
  // the responsiveness histogram becomes hangBuckets.
  const std::vector<std::pair<std::string, json>> expected = {
      {"crash", {{"count", "2"}}},
      {"hang", {{"count", "1"}}},
      {"disk_write_exception", {{"count", "4"}}},
      {"metrics", {{"launchBuckets", "5"}}},
      {"metrics", {{"hangBuckets", "3"}, {"launchBuckets", "6"}}},
  };
  EXPECT_EQ(events, expected);

  // Without consent the reporter's payload leaves no queue file.
  diagnostics->setConsent(false);
  reporter.didReceive(std::vector<DiagnosticPayload>{failures});
  EXPECT_FALSE(rig.queueExists());
}

// The child's part of CrashHookTest: installs the hook and dies of a fatal signal.
TEST(CrashHookChild, DiesAfterInstalling) {
  // The variable is set only by the parent test, so a normal test run skips this child.
  const char* dir = std::getenv("TAVRO_CRASH_CHILD_DIR");
  if (dir == nullptr) GTEST_SKIP() << "runs only as the child of CrashHook.MarkerOfAKilledRun";
  // A zero core limit, so the crash below leaves no core file.
  struct rlimit noCore {};
  ::setrlimit(RLIMIT_CORE, &noCore);
  CrashHook hook(dir);
  hook.install();
  volatile int* nowhere = nullptr;
  *nowhere = 1;  // NOLINT(clang-analyzer-core.NullDereference): the crash this child is for
}

TEST(CrashHook, MarkerOfAKilledRunBecomesOneCrashEvent) {
  Rig rig;
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.push_back("TAVRO_CRASH_CHILD_DIR=" + rig.dir.path());
  // Returns the child's raw wait status, or -1 when no child ran.
  const int status = tavro::test::runChildTest("CrashHookChild.DiesAfterInstalling", env);
  ASSERT_NE(status, -1);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child should have died of its signal";
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);

  CrashHook hook(rig.dir.path());
  ASSERT_TRUE(std::filesystem::exists(hook.markerPath()));

  Collector collector;
  auto diagnostics = std::shared_ptr<Diagnostics>(rig.make(collector.url(), true));
  CrashReporter reporter(diagnostics);
  // Starting the hook turns the marker left by the killed child into one crash event with count 1,
  // and removes the marker.
  hook.start(reporter);
  diagnostics->waitForPasses();
  const auto posts = collector.posts();
  ASSERT_EQ(posts.size(), 1u);
  json event = json::parse(posts[0]);
  EXPECT_EQ(event["reportType"], "crash");
  EXPECT_EQ(event["detail"], json({{"count", "1"}}));
  EXPECT_FALSE(std::filesystem::exists(hook.markerPath()));

  // The next start has nothing to report.
  CrashHook again(rig.dir.path());
  // A second start finds no marker, so no further event is posted.
  again.start(reporter);
  diagnostics->waitForPasses();
  EXPECT_EQ(collector.posts().size(), 1u);
}

}  // namespace
}  // namespace tavro
