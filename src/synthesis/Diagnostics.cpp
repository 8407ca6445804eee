/*
 * Queues diagnostics events as one JSON line each in a file in the data directory, and uploads
 * them from a background worker. report and reportDegraded go through queue, which builds the
 * event, appends it under lock_ and calls flush. flush counts a pending pass under workerLock_ and
 * wakes the worker, whose runPass calls sendBatch until a batch is not fully sent. sendBatch takes
 * a batch off the head of the file, posts each line, and puts unsent lines back in front. Consent
 * is checked under lock_ at every step, and failed batches back off with a doubling delay.
 */
#include "synthesis/Diagnostics.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <ctime>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "seams/SystemClock.h"
#include "synthesis/CurlPost.h"
#include "synthesis/Provider.h"

namespace tavro {

namespace {

// The time in whole seconds, as ISO 8601 in UTC.
std::string utcTimestamp(int64_t nowMs) {
  // Division is floored so times before the epoch round down. For nowMs=-1, 0 - 1 gives -1 s,
  // which is 1969-12-31T23:59:59Z.
  const auto now = static_cast<std::time_t>(nowMs / 1000 - (nowMs % 1000 < 0 ? 1 : 0));
  std::tm parts{};
  gmtime_r(&now, &parts);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", parts.tm_year + 1900, parts.tm_mon + 1,
                     parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
}

// An empty text or a failed allocation counts as not a URL. Any scheme is accepted here; the
// http(s) limit set by configure applies only when a transfer runs.
bool isUrl(const std::string& text) {
  CURLU* url = curl_url();
  const bool parsed =
      url != nullptr && !text.empty() &&
      curl_url_set(url, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
  curl_url_cleanup(url);
  return parsed;
}

// The result is absent both when the file does not exist and when a read fails. EINTR retries the
// read.
std::optional<std::string> readWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    content.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return content;
}

// Blank lines are dropped and a last line without a newline is kept. For example, "a\n\nb" gives
// {"a","b"}.
std::vector<std::string> splitLines(const std::string& content) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    if (end > start) lines.push_back(content.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Loops over partial writes and retries on EINTR. Any other error returns false with part of the
// bytes already written.
bool writeAll(int fd, const std::string& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<size_t>(n);
  }
  return true;
}

// Drops the oldest lines until the rest keeps both limits.
void cap(std::vector<std::string>& lines, size_t maxLines, size_t maxBytes) {
  // Each line is counted with the newline it gets in the file. For lines of 3 and 4 bytes and
  // maxBytes=6, the total of 9 drops the first line, leaving 5.
  size_t bytes = 0;
  for (const auto& line : lines) bytes += line.size() + 1;
  size_t drop = 0;
  while (drop < lines.size() && (lines.size() - drop > maxLines || bytes > maxBytes)) {
    bytes -= lines[drop].size() + 1;
    ++drop;
  }
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(drop));
}

}  // namespace

// uploads_ reads endpoint_ after its move, which holds only while endpoint_ is declared before
// uploads_. The flush at the end queues a first pass so events left by earlier runs are sent.
Diagnostics::Diagnostics(std::string endpoint, DeviceHash deviceHash, const std::string& dataDir,
                         bool consented, IsOffline isOffline, Options options)
    : endpoint_(std::move(endpoint)),
      uploads_(isUrl(endpoint_)),
      deviceHash_(std::move(deviceHash)),
      appVersion_(std::move(options.appVersion)),
      buildNumber_(std::move(options.buildNumber)),
      osVersion_(runningOsVersion()),
      queuePath_(dataDir + "/" + kQueueFileName),
      isOffline_(std::move(isOffline)),
      requestTimeout_(options.requestTimeout),
      clock_(options.clock ? std::move(options.clock) : std::make_shared<SystemClock>()),
      logRequest_(std::move(options.logRequest)),
      consented_(consented) {
  Provider::initGlobal();
  worker_ = std::jthread([this](const std::stop_token& stop) { workerLoop(stop); });
  flush();
}

void Diagnostics::workerLoop(const std::stop_token& stop) {
  std::unique_lock guard(workerLock_);
  for (;;) {
    // The stop token also ends the wait. A stop then breaks the loop even when passes are still
    // pending.
    workerWake_.wait(guard, stop, [this] { return pendingPasses_ > 0; });
    if (stop.stop_requested()) break;
    --pendingPasses_;
    passRunning_ = true;
    // The lock is released for the pass, so flush and waitForPasses callers never wait on the
    // network.
    guard.unlock();
    runPass(stop);
    guard.lock();
    passRunning_ = false;
    workerIdle_.notify_all();
  }
  // Clearing the count releases waitForPasses callers once the worker has stopped.
  pendingPasses_ = 0;
  workerIdle_.notify_all();
}

void Diagnostics::flush() {
  {
    std::lock_guard guard(workerLock_);
    // Once a stop is requested, no further passes are queued.
    if (worker_.get_stop_token().stop_requested()) return;
    ++pendingPasses_;
  }
  workerWake_.notify_one();
}

// Returns when no pass is queued or running. A pass that did nothing because of backoff still
// counts as finished.
void Diagnostics::waitForPasses() {
  std::unique_lock guard(workerLock_);
  workerIdle_.wait(guard, [this] { return pendingPasses_ == 0 && !passRunning_; });
}

// Withdrawing consent deletes the queue under lock_, so a concurrent sendBatch sees the change
// before it touches the file again. Granting consent starts a pass.
void Diagnostics::setConsent(bool on) {
  {
    std::lock_guard guard(lock_);
    consented_ = on;
    if (!on) {
      (void)::unlink(queuePath_.c_str());
      return;
    }
  }
  flush();
}

// The detail comes from a std::map, so its keys are written in sorted order.
void Diagnostics::report(const std::string& reportType, const std::string& reason,
                         const std::map<std::string, std::string>& detail) {
  nlohmann::ordered_json extra;
  extra["reason"] = reason;
  nlohmann::ordered_json details = nlohmann::ordered_json::object();
  for (const auto& [key, value] : detail) details[key] = value;
  extra["detail"] = std::move(details);
  queue(reportType, extra);
}

void Diagnostics::reportDegraded(const std::string& feature, const std::string& reason,
                                 const std::map<std::string, std::string>& detail) {
  report(feature + "_degraded", reason, detail);
}

void Diagnostics::queue(const std::string& reportType, const nlohmann::ordered_json& extra) {
  if (!uploads_) return;
  {
    std::lock_guard guard(lock_);
    if (!consented_) return;
  }
  // The device hash reads the settings: never under our lock.
  nlohmann::ordered_json event;
  event["appVersion"] = appVersion_;
  event["buildNumber"] = buildNumber_;
  event["osVersion"] = osVersion_;
  event["buildChannel"] = buildChannel_;
  event["deviceHash"] = deviceHash_ ? deviceHash_() : std::string();
  event["reportType"] = reportType;
  event["timestamp"] = utcTimestamp(clock_->nowMs());
  // A key in extra replaces a base field of the same name.
  for (const auto& [key, value] : extra.items()) event[key] = value;
  std::string line;
  try {
    // The replace handler turns invalid UTF-8 into U+FFFD. Any other exception drops the event.
    line = event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  } catch (const std::exception&) {
    return;
  }
  line += '\n';
  {
    std::lock_guard guard(lock_);
    // Consent may have been withdrawn while the event was built: it is then not kept.
    if (!consented_) return;
    appendRawLocked(line);
  }
  flush();
}

// Callers hold lock_. A last line without a newline is still counted. Once the queue is at the
// event limit, or would pass the byte limit, the whole file is rewritten through cap, so the
// oldest events make room.
void Diagnostics::appendRawLocked(const std::string& bytes) {
  std::optional<std::string> content = readWholeFile(queuePath_);
  if (content) {
    // Appending keeps the file as it is on disk while it stays within the limits.
    size_t count = 0;
    for (char c : *content) count += c == '\n' ? 1 : 0;
    if (!content->empty() && content->back() != '\n') ++count;
    if (count >= kMaxQueuedEvents || content->size() + bytes.size() > kMaxQueueBytes) {
      std::vector<std::string> lines = splitLines(*content);
      for (auto& line : splitLines(bytes)) lines.push_back(std::move(line));
      (void)rewriteLocked(std::move(lines));
      return;
    }
  }
  // A missing file is created with mode 0600. A failed open or write loses the event without any
  // signal.
  const int fd = ::open(queuePath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  (void)writeAll(fd, bytes);
  ::close(fd);
}

// Unsent lines go in front of those queued meanwhile, keeping the oldest first. If the limits are
// exceeded, cap drops from the front, so these are the first to go.
void Diagnostics::putBackLocked(const std::vector<std::string>& lines) {
  std::vector<std::string> all = lines;
  if (auto content = readWholeFile(queuePath_)) {
    for (auto& line : splitLines(*content)) all.push_back(std::move(line));
  }
  (void)rewriteLocked(std::move(all));
}

bool Diagnostics::rewriteLocked(std::vector<std::string> lines) {
  cap(lines, kMaxQueuedEvents, kMaxQueueBytes);
  // An empty list deletes the file, and a file already missing counts as success.
  if (lines.empty()) return ::unlink(queuePath_.c_str()) == 0 || errno == ENOENT;
  std::string content;
  for (const auto& line : lines) content += line + '\n';
  // A rename replaces the file whole, so a failure leaves the old queue as it was.
  const std::string temp = queuePath_ + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = writeAll(fd, content);
  if (::close(fd) != 0 || !written || ::rename(temp.c_str(), queuePath_.c_str()) != 0) {
    (void)::unlink(temp.c_str());
    return false;
  }
  return true;
}

void Diagnostics::runPass(const std::stop_token& stop) {
  if (!uploads_) return;
  // During backoff a pass does nothing until retryAtMs_.
  if (backoff_.count() > 0 && clock_->nowMs() < retryAtMs_) return;
  Batch batch = Batch::Sent;
  while (batch == Batch::Sent) batch = sendBatch(stop);
  if (batch == Batch::Failed) {
    // The delay starts at kFirstBackoff and doubles after each failed batch, up to kLastBackoff.
    // An interrupted batch leaves it as it was, and a finished queue resets it.
    backoff_ = backoff_.count() == 0 ? kFirstBackoff : std::min(backoff_ * 2, kLastBackoff);
    retryAtMs_ = clock_->nowMs() + backoff_.count();
  } else if (batch == Batch::Done) {
    backoff_ = std::chrono::milliseconds{0};
  }
}

Diagnostics::Batch Diagnostics::sendBatch(const std::stop_token& stop) {
  std::vector<std::string> batch;
  {
    std::lock_guard guard(lock_);
    // Returning here leaves the file untouched.
    if (!consented_ || (isOffline_ && isOffline_())) return Batch::Interrupted;
    std::optional<std::string> read = readWholeFile(queuePath_);
    if (!read) return Batch::Done;
    std::vector<std::string> lines = splitLines(*read);
    const auto taken = static_cast<std::ptrdiff_t>(std::min(lines.size(), kBatchSize));
    batch.assign(lines.begin(), lines.begin() + taken);
    // Sending lines that stay in the file would send them again at every pass.
    if (!rewriteLocked({lines.begin() + taken, lines.end()})) return Batch::Interrupted;
    // With an empty file, the rewrite above has already deleted it.
    if (batch.empty()) return Batch::Done;
  }

  std::vector<std::string> unsent;
  bool failed = false;
  bool interrupted = false;
  for (size_t i = 0; i < batch.size(); ++i) {
    {
      std::lock_guard guard(lock_);
      // Events the user withdrew are neither sent nor kept.
      if (!consented_) return Batch::Interrupted;
      // Closing waits for the upload in flight only; the rest go on the next start.
      interrupted = stop.stop_requested() || (isOffline_ && isOffline_());
    }
    // An interrupted event is not posted and falls through to put back the rest of the batch. It
    // does not set failed, so no backoff follows.
    const Upload upload = interrupted ? Upload::Unanswered : post(batch[i]);
    if (upload == Upload::Delivered) continue;
    failed = failed || !interrupted;
    // A host that answers refuses this event only; one that does not answer would keep the
    // rest waiting for the same time-out.
    if (upload == Upload::Refused) {
      unsent.push_back(batch[i]);
      continue;
    }
    // The rest of the batch, including event i, goes back in its order.
    unsent.insert(unsent.end(), batch.begin() + static_cast<std::ptrdiff_t>(i), batch.end());
    break;
  }
  if (!unsent.empty()) {
    std::lock_guard guard(lock_);
    // When consent is withdrawn during an upload, the unsent events are dropped.
    if (!consented_) return Batch::Interrupted;
    putBackLocked(unsent);
  }
  if (failed) return Batch::Failed;
  // A failure outranks an interruption in the same batch.
  return interrupted ? Batch::Interrupted : Batch::Sent;
}

Diagnostics::Upload Diagnostics::post(const std::string& line) {
  CurlPost::Easy easy(curl_easy_init());
  if (!easy) return Upload::Unanswered;
  CurlPost::Headers headers(curl_slist_append(nullptr, "content-type: application/json"));
  if (!headers) return Upload::Unanswered;
  // The empty "Expect:" header stops curl from waiting for a 100-continue. If appending fails, the
  // first header is still freed by `headers`.
  curl_slist* more = curl_slist_append(headers.get(), "Expect:");
  if (more == nullptr) return Upload::Unanswered;
  CURL* h = easy.get();
  CurlPost::configure(h, endpoint_, line, headers.get(),
                      static_cast<long>(requestTimeout_.count()));
  // A redirect is not a success: the event stays queued.
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  // The reply is not read, only counted, so an endless one still ends the upload early.
  CurlPost::ReplySink reply;
  reply.keep = false;
  CurlPost::collectReply(h, reply);
  const auto start = std::chrono::steady_clock::now();
  const CURLcode performed = curl_easy_perform(h);
  long status = 0;
  // No response leaves status at 0.
  if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) status = 0;
  if (logRequest_) {
    NetworkLogEntry entry;
    entry.tsMs = clock_->nowMs();
    entry.feature = "diagnostics";
    std::tie(entry.host, entry.path) = Provider::splitHostPath(endpoint_);
    entry.status = status;
    entry.latencyMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    entry.reqBytes = static_cast<int64_t>(line.size());
    // Reply bytes are logged only for status codes from 1 to 399.
    entry.respBytes = status > 0 && status <= 399 ? static_cast<int64_t>(reply.received) : 0;
    logRequest_(std::move(entry));
  }
  if (performed != CURLE_OK) return Upload::Unanswered;
  // A transport error, time-out or oversized reply is Unanswered. Any answer outside 2xx,
  // redirects included, is Refused.
  return status >= 200 && status <= 299 ? Upload::Delivered : Upload::Refused;
}

// Reads up to three dotted numbers and stops at the first non-digit. Each part stops growing at
// nine digits, so it fits in a long. "6.8.0-45-generic" gives "6.8.0", "23.1" gives "23.1.0" and
// "abc" gives "0.0.0".
std::string Diagnostics::osVersion(std::string_view release) {
  long parts[3] = {0, 0, 0};
  size_t i = 0;
  for (long& part : parts) {
    if (i >= release.size() || release[i] < '0' || release[i] > '9') break;
    long value = 0;
    while (i < release.size() && release[i] >= '0' && release[i] <= '9') {
      if (value < 100000000) value = value * 10 + (release[i] - '0');
      ++i;
    }
    part = value;
    if (i >= release.size() || release[i] != '.') break;
    ++i;
  }
  return fmt::format("{}.{}.{}", parts[0], parts[1], parts[2]);
}

std::string Diagnostics::runningOsVersion() {
  struct utsname names {};
  // When uname fails, the version is reported as "0.0.0".
  if (::uname(&names) != 0) return "0.0.0";
  return osVersion(names.release);
}

}  // namespace tavro
