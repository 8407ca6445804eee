#include "synthesis/Diagnostics.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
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
  const auto now = static_cast<std::time_t>(nowMs / 1000 - (nowMs % 1000 < 0 ? 1 : 0));
  std::tm parts{};
  gmtime_r(&now, &parts);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", parts.tm_year + 1900, parts.tm_mon + 1,
                     parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
}

bool isUrl(const std::string& text) {
  CURLU* url = curl_url();
  const bool parsed =
      url != nullptr && !text.empty() &&
      curl_url_set(url, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
  curl_url_cleanup(url);
  return parsed;
}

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

}  // namespace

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
    workerWake_.wait(guard, stop, [this] { return pendingPasses_ > 0; });
    if (stop.stop_requested()) break;
    --pendingPasses_;
    passRunning_ = true;
    guard.unlock();
    runPass(stop);
    guard.lock();
    passRunning_ = false;
    workerIdle_.notify_all();
  }
  pendingPasses_ = 0;
  workerIdle_.notify_all();
}

void Diagnostics::flush() {
  {
    std::lock_guard guard(workerLock_);
    if (worker_.get_stop_token().stop_requested()) return;
    ++pendingPasses_;
  }
  workerWake_.notify_one();
}

void Diagnostics::waitForPasses() {
  std::unique_lock guard(workerLock_);
  workerIdle_.wait(guard, [this] { return pendingPasses_ == 0 && !passRunning_; });
}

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
  for (const auto& [key, value] : extra.items()) event[key] = value;
  std::string line;
  try {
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

void Diagnostics::appendRawLocked(const std::string& bytes) {
  const int fd = ::open(queuePath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    written += static_cast<size_t>(n);
  }
  ::close(fd);
}

void Diagnostics::runPass(const std::stop_token& stop) {
  if (!uploads_) return;
  std::string content;
  {
    std::lock_guard guard(lock_);
    if (!consented_ || (isOffline_ && isOffline_())) return;
    std::optional<std::string> read = readWholeFile(queuePath_);
    if (!read || read->empty()) return;
    // A file that stays would be sent again by the next pass, and again after that.
    if (::unlink(queuePath_.c_str()) != 0) return;
    content = std::move(*read);
  }

  std::vector<std::string> lines;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    if (end > start) lines.push_back(content.substr(start, end - start));
    start = end + 1;
  }

  std::string failed;
  for (size_t i = 0; i < lines.size(); ++i) {
    {
      std::lock_guard guard(lock_);
      // Events the user withdrew are neither sent nor kept.
      if (!consented_) return;
      // Closing waits for the upload in flight only; the rest go on the next start.
      if (stop.stop_requested() || (isOffline_ && isOffline_())) {
        for (size_t j = i; j < lines.size(); ++j) failed += lines[j] + '\n';
        break;
      }
    }
    if (!post(lines[i])) failed += lines[i] + '\n';
  }
  if (failed.empty()) return;
  std::lock_guard guard(lock_);
  if (!consented_) return;
  appendRawLocked(failed);
}

bool Diagnostics::post(const std::string& line) {
  CurlPost::Easy easy(curl_easy_init());
  if (!easy) return false;
  CurlPost::Headers headers(curl_slist_append(nullptr, "content-type: application/json"));
  if (!headers) return false;
  curl_slist* more = curl_slist_append(headers.get(), "Expect:");
  if (more == nullptr) return false;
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
    entry.respBytes = status > 0 && status <= 399 ? static_cast<int64_t>(reply.received) : 0;
    logRequest_(std::move(entry));
  }
  if (performed != CURLE_OK) return false;
  return status >= 200 && status <= 299;
}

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
  if (::uname(&names) != 0) return "0.0.0";
  return osVersion(names.release);
}

}  // namespace tavro
