#include "perception/X11InputIdle.h"

#include <X11/extensions/XInput2.h>
#include <X11/extensions/scrnsaver.h>
#include <poll.h>

#include <memory>
#include <utility>

#include "perception/X11Connection.h"

namespace tavro {

namespace {

double secondsSince(std::chrono::steady_clock::rep since) {
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  const auto ns = std::chrono::steady_clock::duration(now - since);
  const double secs = std::chrono::duration<double>(ns).count();
  return secs < 0 ? 0.0 : secs;
}

}  // namespace

X11InputIdle::X11InputIdle(std::string display) : displayName_(std::move(display)) {
  thread_ = std::jthread([this](const std::stop_token& stop) { run(stop); });
}

X11InputIdle::~X11InputIdle() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

std::optional<double> X11InputIdle::screenSaverIdle() const {
  X11Connection conn(displayName_.empty() ? nullptr : displayName_.c_str());
  if (!conn.valid()) return std::nullopt;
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
  while (!stop.stop_requested()) {
    auto conn =
        std::make_unique<X11Connection>(displayName_.empty() ? nullptr : displayName_.c_str());
    int opcode = 0, event = 0, error = 0;
    int major = 2, minor = 2;
    bool listening = false;
    if (conn->valid() &&
        XQueryExtension(conn->display(), "XInputExtension", &opcode, &event, &error) &&
        XIQueryVersion(conn->display(), &major, &minor) == Success) {
      unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
      XISetMask(bits, XI_RawKeyPress);
      XISetMask(bits, XI_RawButtonPress);
      XISetMask(bits, XI_RawMotion);
      XIEventMask mask{XIAllMasterDevices, sizeof(bits), bits};
      X11Connection::ErrorTrap trap;
      XISelectEvents(conn->display(), conn->root(), &mask, 1);
      listening = !trap.failed(conn->display());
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
    while (listening && !stop.stop_requested() && conn->valid()) {
      Display* dpy = conn->display();
      pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
      X11Connection::installHandlers();
      if (XPending(dpy) == 0) {
        if (poll(&pfd, 1, 200) <= 0) continue;
      }
      while (conn->valid() && XPending(dpy) > 0) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        XGenericEventCookie* cookie = &ev.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != opcode) continue;
        const auto now = steady_clock::now().time_since_epoch().count();
        switch (cookie->evtype) {
          case XI_RawKeyPress:
            lastKey_.store(now);
            lastInput_.store(now);
            break;
          case XI_RawButtonPress:
          case XI_RawMotion:
            lastInput_.store(now);
            break;
          default:
            break;
        }
      }
    }
    rawInput_.store(false);
    conn.reset();
    // The server went away or lacks XInput2: try again a little later.
    for (int i = 0; i < 20 && !stop.stop_requested(); ++i) std::this_thread::sleep_for(100ms);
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
