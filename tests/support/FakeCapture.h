#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "core/ScreenCapturer.h"
#include "core/TextRecognizer.h"
#include "core/WindowCollector.h"
#include "domain/RgbaImage.h"

namespace tavro::test {

// The front window, idle times and focused text as a test sets them.
class FakeWindowCollector : public WindowCollector {
 public:
  std::optional<WindowSignal> current() override {
    std::lock_guard lock(mutex_);
    ++looks;
    return window;
  }
  std::optional<double> idleSecs() override {
    std::lock_guard lock(mutex_);
    return idle;
  }
  std::optional<double> keyIdleSecs() override {
    std::lock_guard lock(mutex_);
    return keyIdle;
  }
  std::optional<std::string> focusedContent() override {
    std::lock_guard lock(mutex_);
    return focused;
  }

  void show(const std::string& app, std::optional<std::string> title) {
    std::lock_guard lock(mutex_);
    window = WindowSignal{app, std::move(title), 1};
  }

  std::mutex mutex_;
  std::optional<WindowSignal> window;
  std::optional<double> idle;
  std::optional<double> keyIdle;
  std::optional<std::string> focused;
  int looks = 0;
};

// A picture made from a seed: different seeds differ in many hash bits, the same seed
// gives the same pixels.
inline RgbaImage patternImage(int seed, int width = 96, int height = 64) {
  RgbaImage image{width, height, {}};
  image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
  std::uint32_t state = 2166136261u ^ static_cast<std::uint32_t>(seed * 7919 + 1);
  // Blocks of random grey give a difference hash that changes wholesale between seeds.
  std::uint8_t block[8][8];
  for (auto& row : block) {
    for (auto& value : row) {
      state = state * 1664525u + 1013904223u;
      value = static_cast<std::uint8_t>(state >> 24);
    }
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      const std::uint8_t v = block[y * 8 / height][x * 8 / width];
      p[0] = v;
      p[1] = v;
      p[2] = v;
      p[3] = 255;
    }
  }
  return image;
}

// The screen as a test sets it; absent models a capture that fails.
class FakeScreenCapturer : public ScreenCapturer {
 public:
  std::optional<RgbaImage> captureImage() override {
    std::lock_guard lock(mutex_);
    ++captures;
    return image;
  }
  void showPattern(int seed) {
    std::lock_guard lock(mutex_);
    image = patternImage(seed);
  }
  void fail() {
    std::lock_guard lock(mutex_);
    image.reset();
  }

  std::mutex mutex_;
  std::optional<RgbaImage> image = patternImage(0);
  int captures = 0;
};

// Text recognition that answers with a set text, counts its calls, and can hold a call
// until its stop token is triggered.
class FakeTextRecognizer : public TextRecognizer {
 public:
  std::optional<std::string> recognize(std::span<const std::uint8_t>) override {
    ++calls;
    std::lock_guard lock(mutex_);
    return text;
  }
  std::optional<std::string> recognizeImage(const RgbaImage&, std::stop_token stop,
                                            std::optional<std::size_t> leading) override {
    ++calls;
    lastLeading = leading;
    if (holdUntilStopped) {
      started = true;
      std::mutex m;
      std::condition_variable_any cv;
      std::unique_lock lock(m);
      cv.wait(lock, stop, [] { return false; });
      return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    return text;
  }

  std::mutex mutex_;
  std::optional<std::string> text;
  std::atomic<int> calls{0};
  std::optional<std::size_t> lastLeading;
  std::atomic<bool> holdUntilStopped{false};
  std::atomic<bool> started{false};
};

}  // namespace tavro::test
