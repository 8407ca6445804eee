#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/ScreenCapturer.h"

namespace tavro {

class X11Connection;

// Captures the primary monitor of an X11 display (the whole root window when no monitor is
// marked primary) through shared memory.
class X11ScreenCapturer : public ScreenCapturer {
 public:
  // Rows read per shared-memory request.
  static constexpr int kBandRows = 128;
  // A part of the root window, in its pixels.
  struct Area {
    int x = 0, y = 0, width = 0, height = 0;
  };

  // `display` names the X display; empty uses DISPLAY.
  explicit X11ScreenCapturer(std::string display = {});
  ~X11ScreenCapturer() override;

  std::optional<RgbaImage> captureImage() override;

  // Width that keeps w x h within about two million pixels (w itself when already within).
  static std::int64_t budgetWidth(std::int64_t w, std::int64_t h);

  // Scales packed RGBA to targetW (never enlarging) with proportional height and encodes it.
  static std::optional<std::vector<std::uint8_t>> rgbaToPNG(std::span<const std::uint8_t> rgba,
                                                            std::int64_t w, std::int64_t h,
                                                            std::int64_t targetW);

 private:
  struct Shm;
  bool connect();
  void releaseShm();
  // The area read through the shared segment, band by band, and scaled to the budget.
  std::optional<RgbaImage> captureInBands(const Area& area);

  std::string displayName_;
  // The connection and the shared-memory image are reused from one capture to the next;
  // the capture loop calls from one task, the lock keeps a stray second caller safe.
  std::mutex mutex_;
  std::unique_ptr<X11Connection> conn_;
  std::unique_ptr<Shm> shm_;
};

}  // namespace tavro
