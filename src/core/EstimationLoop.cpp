#include "core/EstimationLoop.h"

#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "domain/Estimate.h"
#include "domain/PngCodec.h"
#include "domain/Sanitizer.h"
#include "text/Unicode.h"

namespace tavro {

namespace {

std::optional<std::vector<std::uint8_t>> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// SHA-256 over the size and the pixels of a picture.
std::optional<std::array<std::uint8_t, 32>> digestOf(const RgbaImage& image) {
  std::array<std::uint8_t, 32> out{};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  if (ctx == nullptr) return std::nullopt;
  const std::int64_t size[2] = {image.width, image.height};
  unsigned int len = 0;
  const bool ok = EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1 &&
                  EVP_DigestUpdate(ctx, size, sizeof size) == 1 &&
                  EVP_DigestUpdate(ctx, image.pixels.data(), image.pixels.size()) == 1 &&
                  EVP_DigestFinal_ex(ctx, out.data(), &len) == 1 && len == out.size();
  EVP_MD_CTX_free(ctx);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace

EstimationLoop::EstimationLoop(EstimationLoopParts parts) : parts_(std::move(parts)) {}

void EstimationLoop::run(const std::stop_token& stop, Sleeper& sleeper) {
  while (!stop.stop_requested()) {
    // Read before the pass: a frame stored while the pass looks ends the wait below.
    const std::uint64_t seen = parts_.news ? parts_.news->value() : 0;
    const auto wait = pass(stop);
    if (wait.count() <= 0) continue;
    if (nothingWaiting_ && parts_.news && parts_.recFlag && !parts_.recFlag->get()) {
      parts_.news->waitPast(seen, stop);
      continue;
    }
    sleeper.sleepFor(wait, stop);
  }
}

std::chrono::milliseconds EstimationLoop::pass(const std::stop_token& stop) {
  const uint64_t failedReads = parts_.store->failedReads();
  const auto next = parts_.store->frames().nextPendingScreenshot();
  // A read that failed (another program holding the database) says nothing of what waits:
  // it is tried again on the timer.
  nothingWaiting_ = !next && parts_.store->failedReads() == failedReads;
  if (!next) return kNothingWaiting;

  if (!unsaved_ || unsaved_->frameId != next->id) {
    unsaved_.reset();
    backoff_ = std::chrono::milliseconds{0};
    const auto file = readFile(next->path);
    if (!file) {
      const int64_t attempts = parts_.store->frames().bumpFrameAttempts(next->id);
      if (attempts >= kGiveUpAfter) {
        parts_.store->frames().markFrameEstimated(next->id, std::nullopt, std::nullopt,
                                                  std::nullopt, parts_.clock->nowMs());
      }
      return kUnreadable;
    }
    const auto text = readText(*file, stop);
    // A quit in the middle of reading: the frame stays waiting for the next run.
    if (stop.stop_requested()) return std::chrono::milliseconds{0};

    Result r;
    r.frameId = next->id;
    r.category = frameCategoryName(Estimate::classifySignals(next->signals));
    r.description = Estimate::labelFromSignals(next->signals);
    r.ocr = Sanitizer::redactScreenText(Estimate::ocrSnippet(text.value_or(std::string())));
    unsaved_ = std::move(r);
  }

  if (parts_.store->frames().markFrameEstimated(unsaved_->frameId, unsaved_->category,
                                                unsaved_->description, unsaved_->ocr,
                                                parts_.clock->nowMs())) {
    unsaved_.reset();
    backoff_ = std::chrono::milliseconds{0};
    return std::chrono::milliseconds{0};
  }
  backoff_ = backoff_.count() == 0 ? kFirstBackoff : std::min(backoff_ * 2, kLastBackoff);
  return backoff_;
}

std::optional<std::string> EstimationLoop::readText(const std::vector<std::uint8_t>& file,
                                                    const std::stop_token& stop) {
  auto image = PngCodec::decode(file);
  std::optional<std::string> text;
  if (!image) {
    // Not a PNG of ours: the recognizer may still read another image format.
    ++recognitions_;
    text = parts_.recognizer->recognize(file);
  } else {
    const auto digest = digestOf(*image);
    if (digest) {
      const auto same = std::find_if(read_.begin(), read_.end(),
                                     [&](const Read& r) { return r.digest == *digest; });
      if (same != read_.end()) {
        Read hit = *same;
        read_.erase(same);
        read_.push_front(hit);
        return hit.text;
      }
    }
    ++recognitions_;
    // Only the start of the text is kept, so only the lines that fill it are read.
    text = parts_.recognizer->recognizeImage(*image, stop, Estimate::kOcrSnippetScalars);
    if (stop.stop_requested()) return std::nullopt;
    // Recognised text comes from a library fed with other programs' pixels.
    if (text) text = Unicode::repairUtf8(*text);
    if (digest) {
      read_.push_front(Read{*digest, text});
      if (read_.size() > kRemembered) read_.pop_back();
    }
    return text;
  }
  if (text) text = Unicode::repairUtf8(*text);
  return text;
}

}  // namespace tavro
