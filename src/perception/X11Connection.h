#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavro {

// One Xlib connection whose errors never end the process: protocol errors are caught per
// thread (see ErrorTrap), and a lost connection marks it broken so the owner can reopen it.
class X11Connection {
 public:
  // Opens the display named by DISPLAY (or `name`); check valid().
  explicit X11Connection(const char* name = nullptr);
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  bool valid() const { return dpy_ != nullptr && !broken_->load(); }
  Display* display() const { return dpy_; }
  Window root() const { return dpy_ ? DefaultRootWindow(dpy_) : 0; }

  // Installs the non-fatal Xlib handlers (again, should someone have replaced them); called
  // before a connection opens and before each use of one.
  static void installHandlers();

  // The Xlib extension libraries (XInput, Screen Saver, RandR, MIT-SHM, XTest) keep a record
  // of each connection that used them in process-wide lists, made on its first use and
  // dropped when it closes; two threads doing that at once, even on different connections,
  // corrupt the heap. Every call into those libraries, and every close of a connection,
  // holds this lock. The thread holding it may take it again.
  [[nodiscard]] static std::unique_lock<std::recursive_mutex> lockExtensions();

  // Counts the protocol errors raised on this thread while it lives.
  class ErrorTrap {
   public:
    ErrorTrap();
    // Waits for the server to answer every request made so far, then tells whether any failed.
    bool failed(Display* dpy);
    int errorCode() const;

   private:
    unsigned long start_;
  };

  // Reads a property as raw items (8, 16 or 32 bits each, 32-bit items widened to long as
  // Xlib does). Absent when the window or property is missing or of another type.
  struct Property {
    Atom type = 0;
    int format = 0;
    std::vector<unsigned char> bytes;  // 8-bit items
    std::vector<unsigned long> items;  // 32-bit items
  };
  std::optional<Property> property(Window w, Atom name, Atom type = AnyPropertyType,
                                   long maxLongs = 65536) const;

  Atom atom(const char* name) const;

 private:
  Display* dpy_ = nullptr;
  std::shared_ptr<std::atomic<bool>> broken_;
};

}  // namespace tavro
