#pragma once

// The real app started as a user starts it, on a private data folder inside the test
// environment's desktop (Xvfb, window manager, trayer, session bus, keyring), with what a
// test needs to watch it from outside: its database, its stderr, its tray icon and other
// programs' windows for it to record.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/RawSqlite.h"
#include "support/TempDir.h"
#include "support/XServer.h"

namespace tavro::test {

// Polls `done` until it holds or `limit` passes; a loaded machine gets the whole limit.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
                      std::chrono::milliseconds every = std::chrono::milliseconds(100)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(every);
  }
}

// Milliseconds since the epoch.
inline int64_t epochMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Whether local midnight passed less than `minutes` before `nowMs`: a test that writes the
// minutes before now as today's work has no today to check then.
inline bool nearLocalMidnight(int64_t nowMs, int minutes) {
  const auto seconds = static_cast<std::time_t>(nowMs / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local.tm_hour == 0 && local.tm_min < minutes;
}

inline pid_t spawnProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                          const std::string& stderrFile = "/dev/null") {
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

class RunningApp {
 public:
  RunningApp() {
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string item(*e);
      if (item.rfind("XDG_DATA_HOME=", 0) == 0) continue;
      env_.push_back(item);
    }
    env_.push_back("XDG_DATA_HOME=" + home_.path());
  }
  ~RunningApp() {
    for (pid_t pid : others_) stop(pid);
    if (pid_ > 0) stop(pid_);
  }
  RunningApp(const RunningApp&) = delete;
  RunningApp& operator=(const RunningApp&) = delete;

  // Desktop accessibility on, as on a desktop where the user granted it: the app then
  // opens on its main window rather than on onboarding. The session bus outlives the test:
  // turn it off again afterwards.
  static bool setDesktopAccessibility(bool on) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    const pid_t pid =
        spawnProgram({"gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                      "/org/a11y/bus", "--method", "org.freedesktop.DBus.Properties.Set",
                      "org.a11y.Status", "IsEnabled", on ? "<true>" : "<false>"},
                     env);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
  }

  // `binary`: another build of the app, for figures side by side with this one's.
  bool start(const std::string& binary = TAVRO_APP_BINARY) {
    pid_ = spawnProgram({binary}, env_, home_.file("stderr.txt"));
    return pid_ > 0;
  }
  [[nodiscard]] pid_t pid() const { return pid_; }
  [[nodiscard]] std::string database() const {
    return home_.path() + "/app.tavro.desktop/tavro-raw.sqlite";
  }
  [[nodiscard]] std::string stderrText() const {
    std::ifstream in(home_.file("stderr.txt"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // A number the database answers, 0 while the file or table is not there or is busy.
  [[nodiscard]] long long count(const std::string& sql) const {
    try {
      const std::string value = RawSqlite(database()).one(sql);
      return value.empty() ? 0 : std::stoll(value);
    } catch (const std::exception&) {
      return 0;
    }
  }
  [[nodiscard]] std::vector<std::string> rows(const std::string& sql) const {
    try {
      return RawSqlite(database()).query(sql);
    } catch (const std::exception&) {
      return {};
    }
  }

  // One estimated frame a minute of a window (its capture signals and description) for the
  // `minutes` minutes before `nowMs`, written into the running app's database as frames it
  // recorded earlier.
  void addEstimatedFrames(int64_t nowMs, int minutes, const std::string& signals,
                          const std::string& description) const {
    RawSqlite db(database());
    db.exec("PRAGMA busy_timeout=10000");
    for (int minute = minutes; minute >= 1; --minute) {
      const std::string ts = std::to_string(nowMs - minute * 60000LL);
      std::ostringstream sql;
      sql << "INSERT INTO screenshot (ts, path, signals, category, description, estimated_at) "
             "VALUES ("
          << ts << ", '/nonexistent/" << ts << ".png', '" << signals << "', 'work', '"
          << description << "', " << ts << ")";
      db.exec(sql.str());
    }
  }

  // Another program's window titled `title` on the same desktop, for the app to record;
  // ended with the app.
  Window openWindow(Display* dpy, const std::string& title, const std::string& text, int y) {
    const pid_t pid = spawnProgram(
        {"xmessage", "-geometry", "1000x300+200+" + std::to_string(y), "-title", title, text},
        env_);
    if (pid <= 0) return 0;
    others_.push_back(pid);
    Window found = 0;
    waitUntil([&] { return (found = findByName(dpy, DefaultRootWindow(dpy), title)) != 0; },
              std::chrono::seconds(20));
    return found;
  }

  // Closes the windows `openWindow` put up.
  void closeWindows() {
    for (pid_t pid : others_) stop(pid);
    others_.clear();
  }

  // Whether the app ended by itself with status 0 within `limit`.
  bool quitCleanly(std::chrono::milliseconds limit) {
    int status = 0;
    bool ended = waitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
    if (!ended) return false;
    pid_ = 0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  static Window findByName(Display* dpy, Window w, const std::string& name) {
    char* got = nullptr;
    if (XFetchName(dpy, w, &got) && got != nullptr) {
      const bool same = name == got;
      XFree(got);
      if (same) return w;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &n)) {
      for (unsigned int i = 0; i < n && found == 0; ++i) found = findByName(dpy, children[i], name);
      if (children != nullptr) XFree(children);
    }
    return found;
  }

 private:
  static void stop(pid_t pid) {
    kill(pid, SIGTERM);
    if (!waitUntil([&] { return waitpid(pid, nullptr, WNOHANG) == pid; },
                   std::chrono::seconds(10))) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  TempDir home_;
  std::vector<std::string> env_;
  pid_t pid_ = 0;
  std::vector<pid_t> others_;
};

// The tray host's icon of the app `pid`: a window of that process inside trayer's panel.
// Its centre on the screen, once it is there.
inline std::optional<std::pair<int, int>> trayIconCentre(Display* dpy, pid_t pid) {
  const Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
  auto ownerOf = [&](Window w) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long owner = -1;
    if (XGetWindowProperty(dpy, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
      if (count == 1) owner = *reinterpret_cast<long*>(data);
      XFree(data);
    }
    return owner;
  };
  std::function<Window(Window, bool)> search = [&](Window w, bool inTray) -> Window {
    bool tray = inTray;
    XClassHint hint{};
    if (XGetClassHint(dpy, w, &hint)) {
      if (hint.res_class != nullptr) tray = tray || std::string(hint.res_class) == "trayer";
      if (hint.res_name != nullptr) XFree(hint.res_name);
      if (hint.res_class != nullptr) XFree(hint.res_class);
    }
    if (inTray && ownerOf(w) == pid) return w;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &n)) {
      for (unsigned int i = 0; i < n && found == 0; ++i) found = search(children[i], tray);
      if (children != nullptr) XFree(children);
    }
    return found;
  };
  const Window icon = search(DefaultRootWindow(dpy), false);
  if (icon == 0) return std::nullopt;
  XWindowAttributes attrs{};
  if (!XGetWindowAttributes(dpy, icon, &attrs) || attrs.map_state != IsViewable)
    return std::nullopt;
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(dpy, icon, DefaultRootWindow(dpy), attrs.width / 2,
                        std::min(attrs.height / 2, 11), &x, &y, &child);
  return std::make_pair(x, y);
}

// A left click at a point of the screen, as the user's pointer makes it.
inline bool clickAt(int x, int y) {
  return testsupport::runProgram({"xdotool", "mousemove", "--sync", std::to_string(x),
                                  std::to_string(y), "click", "1"}) == 0;
}

}  // namespace tavro::test
