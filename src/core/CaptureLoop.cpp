#include "core/CaptureLoop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "domain/Estimate.h"
#include "domain/Git.h"
#include "domain/Perceptual.h"
#include "domain/PngCodec.h"
#include "domain/Sanitizer.h"
#include "model/RawCapture.h"
#include "text/Unicode.h"

namespace tavro {

namespace {

std::optional<int64_t> idleMillis(const std::optional<double>& secs) {
  if (!secs || !std::isfinite(*secs) || *secs < 0) return std::nullopt;
  // A reading beyond any real idle time is treated as unreadable rather than overflowing.
  if (*secs > 9.0e15) return std::nullopt;
  return static_cast<int64_t>(*secs * 1000.0);
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

CaptureLoop::CaptureLoop(CaptureLoopParts parts) : parts_(std::move(parts)) {}

void CaptureLoop::run(const std::stop_token& stop, Sleeper& sleeper) {
  while (!stop.stop_requested()) {
    // Off, with nothing held for the database, there is nothing to look at or write: the
    // loop sleeps until recording starts instead of waking on a timer to check.
    if (held_.empty() && !parts_.recFlag->get()) {
      wasRecording_ = false;
      if (!parts_.recFlag->waitFor(true, stop)) return;
    }
    const auto wait = pass();
    sleeper.sleepFor(wait, stop);
  }
}

std::chrono::milliseconds CaptureLoop::pass() {
  const int64_t started = parts_.clock->nowMs();
  writeHeld();
  const auto wait = look();
  if (held_.empty()) return wait;
  // While the database keeps rows waiting, the time spent waiting on it counts toward the
  // wait, so looks keep their pace through a long hold.
  const int64_t spent = parts_.clock->nowMs() - started;
  if (spent <= 0) return wait;
  return std::max(std::chrono::milliseconds{0}, wait - std::chrono::milliseconds{spent});
}

std::chrono::milliseconds CaptureLoop::look() {
  if (!parts_.recFlag->get()) {
    wasRecording_ = false;
    return kIdleWait;
  }
  // A new recording that the loop noticed starts with a fresh scheduler; the frame memory
  // lives on for the whole run.
  if (!wasRecording_ || !scheduler_) scheduler_.emplace(kSchedulerConfig);
  wasRecording_ = true;

  auto window = parts_.collector->current();
  if (!window) return kIdleWait;
  // Window texts come from other programs: valid UTF-8 from here on.
  window->appName = Unicode::repairUtf8(window->appName);
  if (window->windowTitle) window->windowTitle = Unicode::repairUtf8(*window->windowTitle);

  const int64_t now = parts_.clock->nowMs();
  const std::optional<int64_t> idleMs = idleMillis(parts_.collector->idleSecs());
  const auto keyIdle = parts_.collector->keyIdleSecs();
  const bool typing = keyIdle && std::isfinite(*keyIdle) && *keyIdle >= 0 && *keyIdle < kTypingSecs;

  RawCapture observation = RawCapture::fromWindow(*window, now);
  if (parts_.git && Git::isCodingSignal(window->appName, window->windowTitle)) {
    observation.repo = parts_.git->resolve(window->windowTitle, now);
  }

  const SchedulerDecision decision =
      scheduler_->onTick(window->appName, window->windowTitle, now, idleMs, typing);
  if (decision.persist) {
    storeRow(observation);
    const std::string signals = signalsText(window->appName, window->windowTitle, observation.repo,
                                            idleMs ? *idleMs / 1000 : 0);
    keepFrameIfNew(now, decision.changed, signals);
  }
  return std::chrono::milliseconds(static_cast<int64_t>(decision.nextDelayMs));
}

bool CaptureLoop::refreshDue(int64_t now) const {
  if (lastFrameMs_ == std::numeric_limits<int64_t>::min()) return true;
  // A clock set back counts as time passed, or a still screen would keep no frame until
  // the clock caught up again.
  if (now < lastFrameMs_) return true;
  int64_t elapsed = 0;
  if (__builtin_sub_overflow(now, lastFrameMs_, &elapsed)) return true;
  return elapsed >= kFrameRefreshMs;
}

void CaptureLoop::keepFrameIfNew(int64_t now, bool windowChanged, const std::string& signals) {
  auto image = parts_.shotter->captureImage();
  if (!image) return;
  // Judged on the scaled pixels: a frame that is not kept never pays for the encoder.
  const auto hash = Perceptual::dHash(*image);
  const bool keep = !lastHash_ || !hash || Perceptual::hamming(*hash, *lastHash_) > kFrameBits ||
                    windowChanged || refreshDue(now);
  if (!keep) return;

  const auto png = PngCodec::encode(*image);
  if (!png) return;
  const FrameFile file = writeFrameFile(parts_.shotsDir, now, *png);
  // A run without a frame folder keeps no frames on purpose: nothing failed.
  if (parts_.saveHealth && !parts_.shotsDir.empty()) parts_.saveHealth->noteFrameFile(file.error);
  if (!file.path) return;

  std::optional<std::string> content;
  if (auto focused = parts_.collector->focusedContent()) {
    content = Sanitizer::redactSecrets(Estimate::contentSnippet(Unicode::repairUtf8(*focused)));
  }
  if (!storeRow(FrameRow{now, *file.path, signals, content})) {
    // No row will ever point at this file: it would only be an orphan.
    ::unlink(file.path->c_str());
    return;
  }
  lastFrameMs_ = now;
  if (hash) lastHash_ = hash;
}

bool CaptureLoop::storeRow(Row row) {
  // Behind rows already held, a row waits its turn: written now it would come first.
  if (held_.empty()) {
    const WriteFailure failure = writeRow(row);
    if (failure == WriteFailure::none) return true;
    if (!mayGoThroughLater(failure)) return false;
  }
  hold(std::move(row));
  return true;
}

WriteFailure CaptureLoop::writeRow(const Row& row) {
  if (const auto* capture = std::get_if<RawCapture>(&row)) {
    const WriteFailure failure = parts_.store->frames().tryInsertCapture(*capture).failure;
    if (failure == WriteFailure::none && parts_.captureStored) parts_.captureStored(capture->ts);
    return failure;
  }
  const auto& frame = std::get<FrameRow>(row);
  const WriteFailure failure =
      parts_.store->frames()
          .tryInsertScreenshot(frame.ts, frame.path, frame.signals, frame.content)
          .failure;
  if (failure == WriteFailure::none && parts_.framesStored) parts_.framesStored->add();
  return failure;
}

void CaptureLoop::writeHeld() {
  while (!held_.empty()) {
    const WriteFailure failure = writeRow(held_.front());
    if (mayGoThroughLater(failure)) return;
    if (failure != WriteFailure::none) forget(held_.front());
    held_.pop_front();
  }
  toldDropping_ = false;
}

void CaptureLoop::hold(Row row) {
  if (held_.size() >= std::max<std::size_t>(parts_.maxHeldRows, 1)) {
    if (!toldDropping_) {
      std::fputs(
          "tavro: capture: the database has taken no writes for a long while; the oldest "
          "looks kept for it are dropped\n",
          stderr);
      toldDropping_ = true;
    }
    forget(held_.front());
    held_.pop_front();
  }
  held_.push_back(std::move(row));
}

void CaptureLoop::forget(const Row& row) {
  if (const auto* frame = std::get_if<FrameRow>(&row)) ::unlink(frame->path.c_str());
}

std::string CaptureLoop::signalsText(const std::string& app,
                                     const std::optional<std::string>& title,
                                     const std::optional<std::string>& repo, int64_t idleSecs) {
  std::string out;
  out.reserve(app.size() + (title ? title->size() : 0) + 48);
  out += "app=\"";
  out += app;
  out += "\" window=\"";
  if (title) out += *title;
  out += "\" repo=\"";
  if (repo) out += *repo;
  out += "\" idle=\"";
  out += std::to_string(idleSecs);
  out += "s\"";
  return out;
}

CaptureLoop::FrameFile CaptureLoop::writeFrameFile(const std::string& dir, int64_t ts,
                                                   std::span<const std::uint8_t> png) {
  // No folder (a temporary run whose private folder could not be made) keeps no frames;
  // an empty name would otherwise put them at the top of the file system.
  if (dir.empty()) return {};
  const std::string stem = dir + "/" + std::to_string(ts);
  bool madeFolder = false;
  for (int n = 0; n < 1000; ++n) {
    const std::string path = n == 0 ? stem + ".png" : stem + "-" + std::to_string(n) + ".png";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      // A folder removed while recording is made again once.
      if (errno == ENOENT && !madeFolder) {
        madeFolder = true;
        ::mkdir(dir.c_str(), 0700);
        --n;
        continue;
      }
      return {std::nullopt, errno};
    }
    int error = writeAll(fd, png) ? 0 : errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
      ::unlink(path.c_str());
      return {std::nullopt, error};
    }
    return {path, 0};
  }
  return {std::nullopt, EEXIST};
}

}  // namespace tavro
