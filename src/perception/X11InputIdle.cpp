#include "perception/X11InputIdle.h"

#include <X11/extensions/XInput2.h>
#include <X11/extensions/scrnsaver.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <memory>
#include <utility>

#include "perception/X11Connection.h"

namespace tavro {

namespace {

// After pointer motion the listener stops asking for more for this long: a moving pointer
// sends a hundred events a second, and one of them tells all there is to know.
constexpr std::chrono::milliseconds kMotionPause{1000};

// Asks for raw key presses and button presses, and pointer motion when `motion`.
bool selectRawInput(Display* dpy, Window root, bool motion) {
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawButtonPress);
  if (motion) XISetMask(bits, XI_RawMotion);
  XIEventMask mask{XIAllMasterDevices, sizeof(bits), bits};
  const auto extensions = X11Connection::lockExtensions();
  X11Connection::ErrorTrap trap;
  XISelectEvents(dpy, root, &mask, 1);
  return !trap.failed(dpy);
}

// Waits for the X connection (when `x` is not negative) or the wake descriptor, at most
// `timeoutMs` (negative: no limit); true when the X connection has something to read.
bool waitForInput(int x, int wake, int timeoutMs) {
  pollfd fds[2] = {{wake, POLLIN, 0}, {x, POLLIN, 0}};
  const int n = ::poll(fds, x >= 0 ? 2 : 1, timeoutMs);
  if (n < 0 && errno != EINTR) return false;
  return x >= 0 && n > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

double secondsSince(std::chrono::steady_clock::rep since) {
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  const auto ns = std::chrono::steady_clock::duration(now - since);
  const double secs = std::chrono::duration<double>(ns).count();
  return secs < 0 ? 0.0 : secs;
}

}  // namespace

X11InputIdle::X11InputIdle(std::string display) : displayName_(std::move(display)) {
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  thread_ = std::jthread([this](const std::stop_token& stop) { run(stop); });
}

X11InputIdle::~X11InputIdle() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

std::optional<double> X11InputIdle::screenSaverIdle() const {
  X11Connection conn(displayName_.empty() ? nullptr : displayName_.c_str());
  if (!conn.valid()) return std::nullopt;
  const auto extensions = X11Connection::lockExtensions();
  int eventBase = 0, errorBase = 0;
  if (!XScreenSaverQueryExtension(conn.display(), &eventBase, &errorBase)) return std::nullopt;
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  if (!info) return std::nullopt;
  std::optional<double> out;
  if (XScreenSaverQueryInfo(conn.display(), conn.root(), info))
    out = static_cast<double>(info->idle) / 1000.0;
  XFree(info);
  return out;
}

void X11InputIdle::run(const std::stop_token& stop) {
  using namespace std::chrono;
  const std::stop_callback wake(stop, [this] {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
  });
  while (!stop.stop_requested()) {
    auto conn =
        std::make_unique<X11Connection>(displayName_.empty() ? nullptr : displayName_.c_str());
    int opcode = 0, event = 0, error = 0;
    int major = 2, minor = 2;
    bool listening = false;
    if (conn->valid()) {
      const auto extensions = X11Connection::lockExtensions();
      if (XQueryExtension(conn->display(), "XInputExtension", &opcode, &event, &error) &&
          XIQueryVersion(conn->display(), &major, &minor) == Success) {
        listening = selectRawInput(conn->display(), conn->root(), true);
      }
    }
    if (listening) {
      // What happened before we started listening is only known to the screen saver
      // extension; a key press counts no later than the last input of any kind.
      const auto ss = screenSaverIdle();
      const auto start = steady_clock::now() -
                         duration_cast<steady_clock::duration>(duration<double>(ss.value_or(0.0)));
      lastInput_.store(start.time_since_epoch().count());
      lastKey_.store(start.time_since_epoch().count());
      rawInput_.store(true);
    }
    // While motion is paused, when to ask for it again.
    bool motionPaused = false;
    steady_clock::time_point motionBack;
    while (listening && !stop.stop_requested() && conn->valid()) {
      Display* dpy = conn->display();
      X11Connection::installHandlers();
      // Reading events runs XInput's decoders, which look the connection up in their list.
      auto extensions = X11Connection::lockExtensions();
      if (XPending(dpy) == 0) {
        extensions.unlock();
        int timeout = -1;
        if (motionPaused) {
          const auto left = duration_cast<milliseconds>(motionBack - steady_clock::now()).count();
          timeout = static_cast<int>(std::max<long long>(0, left));
        }
        waitForInput(ConnectionNumber(dpy), wakeFd_, timeout);
        if (motionPaused && steady_clock::now() >= motionBack) {
          motionPaused = false;
          selectRawInput(dpy, conn->root(), true);
        }
        continue;
      }
      while (conn->valid() && XPending(dpy) > 0) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        XGenericEventCookie* cookie = &ev.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != opcode) continue;
        const auto now = steady_clock::now();
        const auto ticks = now.time_since_epoch().count();
        switch (cookie->evtype) {
          case XI_RawKeyPress:
            lastKey_.store(ticks);
            lastInput_.store(ticks);
            break;
          case XI_RawButtonPress:
            lastInput_.store(ticks);
            break;
          case XI_RawMotion:
            lastInput_.store(ticks);
            if (!motionPaused) {
              motionPaused = true;
              motionBack = now + kMotionPause;
              selectRawInput(dpy, conn->root(), false);
            }
            break;
          default:
            break;
        }
      }
    }
    rawInput_.store(false);
    conn.reset();
    // The server went away or lacks XInput2: try again a little later.
    if (!stop.stop_requested()) waitForInput(-1, wakeFd_, 2000);
  }
}

std::optional<double> X11InputIdle::idleSecs() const {
  if (rawInput_.load()) return secondsSince(lastInput_.load());
  return screenSaverIdle();
}

std::optional<double> X11InputIdle::keyIdleSecs() const {
  if (rawInput_.load()) return secondsSince(lastKey_.load());
  return std::nullopt;
}

}  // namespace tavro
