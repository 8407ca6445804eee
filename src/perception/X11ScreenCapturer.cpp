#include "perception/X11ScreenCapturer.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "domain/ImageScaler.h"
#include "domain/PngCodec.h"
#include "perception/X11Connection.h"

namespace tavro {

struct X11ScreenCapturer::Shm {
  XImage* image = nullptr;
  XShmSegmentInfo info{};
  int width = 0;
  int height = 0;
};

namespace {

using Area = X11ScreenCapturer::Area;

Area primaryArea(Display* dpy, Window root) {
  XWindowAttributes attrs{};
  Area whole;
  if (XGetWindowAttributes(dpy, root, &attrs)) whole = {0, 0, attrs.width, attrs.height};
  int eventBase = 0, errorBase = 0;
  if (!XRRQueryExtension(dpy, &eventBase, &errorBase)) return whole;
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(dpy, root, True, &count);
  Area out = whole;
  for (int i = 0; monitors && i < count; ++i) {
    if (monitors[i].primary) {
      out = {monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height};
      break;
    }
  }
  if (monitors) XRRFreeMonitors(monitors);
  // A monitor reaching outside the root (mid-reconfiguration) would make the grab fail.
  if (out.x < 0 || out.y < 0 || out.width <= 0 || out.height <= 0 ||
      out.x + out.width > whole.width || out.y + out.height > whole.height) {
    return whole;
  }
  return out;
}

std::optional<ImageScaler::SourceOrder> pixelOrder(const XImage* img) {
  if (img->bits_per_pixel != 32) return std::nullopt;
  const bool lsb = img->byte_order == LSBFirst;
  if (img->red_mask == 0xff0000 && img->green_mask == 0xff00 && img->blue_mask == 0xff) {
    return lsb ? std::optional(ImageScaler::SourceOrder::bgrx) : std::nullopt;
  }
  if (img->red_mask == 0xff && img->green_mask == 0xff00 && img->blue_mask == 0xff0000) {
    return lsb ? std::optional(ImageScaler::SourceOrder::rgba) : std::nullopt;
  }
  return std::nullopt;
}

RgbaImage scaleToBudget(const XImage* img, ImageScaler::SourceOrder order) {
  const int w = img->width;
  const int h = img->height;
  const auto tw = static_cast<int>(X11ScreenCapturer::budgetWidth(w, h));
  const int th = std::max(1, static_cast<int>(static_cast<std::int64_t>(h) * tw / w));
  return ImageScaler::downscale(reinterpret_cast<const std::uint8_t*>(img->data), w, h,
                                static_cast<std::size_t>(img->bytes_per_line), order, tw, th);
}

}  // namespace

X11ScreenCapturer::X11ScreenCapturer(std::string display) : displayName_(std::move(display)) {}

X11ScreenCapturer::~X11ScreenCapturer() {
  std::lock_guard lock(mutex_);
  releaseShm();
}

bool X11ScreenCapturer::connect() {
  X11Connection::installHandlers();
  if (conn_ && conn_->valid()) return true;
  // The server side of the segment went with the lost connection, but our mapping and the
  // image header did not: without this every reconnection would keep a full-screen buffer.
  releaseShm();
  conn_ = std::make_unique<X11Connection>(displayName_.empty() ? nullptr : displayName_.c_str());
  return conn_->valid();
}

void X11ScreenCapturer::releaseShm() {
  if (!shm_) return;
  const auto extensions = X11Connection::lockExtensions();
  if (conn_ && conn_->valid()) {
    XShmDetach(conn_->display(), &shm_->info);
    XSync(conn_->display(), False);
  }
  if (shm_->image) XDestroyImage(shm_->image);
  if (shm_->info.shmaddr) shmdt(shm_->info.shmaddr);
  shm_.reset();
}

std::optional<RgbaImage> X11ScreenCapturer::captureInBands(const Area& area) {
  Display* dpy = conn_->display();
  const int band = shm_->height;
  const auto tw = static_cast<int>(budgetWidth(area.width, area.height));
  const int th =
      std::max(1, static_cast<int>(static_cast<std::int64_t>(area.height) * tw / area.width));
  std::optional<ImageScaler::Downscaler> scaler;
  for (int y = 0; y < area.height; y += band) {
    // The last band is read where it still fills the segment; the rows read twice are
    // passed on once.
    const int top = std::min(y, area.height - band);
    X11Connection::ErrorTrap trap;
    if (!XShmGetImage(dpy, conn_->root(), shm_->image, area.x, area.y + top, AllPlanes) ||
        trap.failed(dpy)) {
      return std::nullopt;
    }
    if (!scaler) {
      const auto order = pixelOrder(shm_->image);
      if (!order) return std::nullopt;
      scaler.emplace(area.width, area.height, *order, tw, th);
      if (!scaler->ready()) return std::nullopt;
    }
    const auto stride = static_cast<std::size_t>(shm_->image->bytes_per_line);
    scaler->addRows(reinterpret_cast<const std::uint8_t*>(shm_->image->data) +
                        stride * static_cast<std::size_t>(y - top),
                    std::min(band, area.height - y), stride);
  }
  RgbaImage out = scaler ? scaler->finish() : RgbaImage{};
  if (out.pixels.empty()) return std::nullopt;
  return out;
}

std::optional<RgbaImage> X11ScreenCapturer::captureImage() {
  std::lock_guard lock(mutex_);
  if (!connect()) return std::nullopt;
  // RandR and MIT-SHM are extension libraries; a capture takes some tens of milliseconds.
  const auto extensions = X11Connection::lockExtensions();
  Display* dpy = conn_->display();
  const Area area = primaryArea(dpy, conn_->root());
  if (area.width <= 0 || area.height <= 0) return std::nullopt;

  if (XShmQueryExtension(dpy)) {
    // The screen is read a band of rows at a time through a small shared segment, kept
    // between captures: a segment of the whole screen (16 MB at 2560x1600) held for the
    // minutes between captures, or made afresh for each (every page faulted in anew, some
    // ten times the capture's own CPU), would each cost more than the few extra requests.
    const int band = std::min(kBandRows, area.height);
    if (!shm_ || shm_->width != area.width || shm_->height != band) {
      releaseShm();
      auto shm = std::make_unique<Shm>();
      Visual* visual = DefaultVisual(dpy, DefaultScreen(dpy));
      const int depth = DefaultDepth(dpy, DefaultScreen(dpy));
      shm->image =
          XShmCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shm->info,
                          static_cast<unsigned>(area.width), static_cast<unsigned>(band));
      if (shm->image) {
        const auto bytes = static_cast<std::size_t>(shm->image->bytes_per_line) * band;
        shm->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (shm->info.shmid >= 0) {
          void* address = shmat(shm->info.shmid, nullptr, 0);
          // shmat reports failure as the address -1.
          shm->info.shmaddr = reinterpret_cast<std::intptr_t>(address) == -1
                                  ? nullptr
                                  : static_cast<char*>(address);
          shm->image->data = shm->info.shmaddr;
          shm->info.readOnly = False;
          X11Connection::ErrorTrap trap;
          const bool attached = shm->info.shmaddr && XShmAttach(dpy, &shm->info);
          const bool failed = trap.failed(dpy);
          // Marked for removal now, so the segment goes when both sides detach, even if
          // the process dies.
          shmctl(shm->info.shmid, IPC_RMID, nullptr);
          if (attached && !failed) {
            shm->width = area.width;
            shm->height = band;
            shm_ = std::move(shm);
          } else {
            if (shm->info.shmaddr) shmdt(shm->info.shmaddr);
            shm->image->data = nullptr;
            XDestroyImage(shm->image);
          }
        } else {
          XDestroyImage(shm->image);
        }
      }
    }
    if (shm_) {
      if (auto out = captureInBands(area)) return out;
      releaseShm();
    }
  }

  // Remote displays have no shared memory: the plain request is slower but works.
  X11Connection::ErrorTrap trap;
  XImage* img = XGetImage(dpy, conn_->root(), area.x, area.y, static_cast<unsigned>(area.width),
                          static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
  if (!img || trap.failed(dpy)) {
    if (img) XDestroyImage(img);
    return std::nullopt;
  }
  std::optional<RgbaImage> out;
  if (auto order = pixelOrder(img)) {
    RgbaImage scaled = scaleToBudget(img, *order);
    if (!scaled.pixels.empty()) out = std::move(scaled);
  }
  XDestroyImage(img);
  return out;
}

std::int64_t X11ScreenCapturer::budgetWidth(std::int64_t w, std::int64_t h) {
  constexpr std::int64_t kBudget = 2'000'000;
  if (w * h <= kBudget) return w;
  const double width =
      std::sqrt(static_cast<double>(kBudget) / (static_cast<double>(w) * static_cast<double>(h))) *
      static_cast<double>(w);
  return std::max<std::int64_t>(1, std::llround(width));
}

std::optional<std::vector<std::uint8_t>> X11ScreenCapturer::rgbaToPNG(
    std::span<const std::uint8_t> rgba, std::int64_t w, std::int64_t h, std::int64_t targetW) {
  if (w <= 0 || h <= 0 || w > 65535 || h > 65535 ||
      rgba.size() != static_cast<std::size_t>(w * h * 4)) {
    return std::nullopt;
  }
  const std::int64_t tw = std::clamp<std::int64_t>(targetW, 1, w);
  const std::int64_t th = std::max<std::int64_t>(1, h * tw / w);
  RgbaImage scaled = ImageScaler::downscale(
      rgba.data(), static_cast<int>(w), static_cast<int>(h), static_cast<std::size_t>(w) * 4,
      ImageScaler::SourceOrder::rgba, static_cast<int>(tw), static_cast<int>(th));
  if (scaled.pixels.empty()) return std::nullopt;
  return PngCodec::encode(scaled);
}

}  // namespace tavro
