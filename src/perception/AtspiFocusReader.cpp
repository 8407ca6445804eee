#include "perception/AtspiFocusReader.h"

#include <atspi/atspi.h>

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <utility>
#include <vector>

#include "text/Unicode.h"

namespace tavro {

namespace {

// Bounds the walk through an application's tree, which a huge document could make long.
constexpr int kMaxVisited = 4000;
constexpr int kMaxDepth = 64;
// Per D-Bus call; an application that hangs must not hold the capture loop.
constexpr int kCallTimeoutMs = 250;

struct Ref {
  AtspiAccessible* p = nullptr;
  explicit Ref(AtspiAccessible* a = nullptr) : p(a) {}
  ~Ref() {
    if (p) g_object_unref(p);
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& o) noexcept : p(o.p) { o.p = nullptr; }
  Ref& operator=(Ref&& o) noexcept {
    std::swap(p, o.p);
    return *this;
  }
};

void onFocusChanged(AtspiEvent* event, void* data) {
  auto** remembered = static_cast<AtspiAccessible**>(data);
  if (event->detail1 == 1 && event->source) {
    if (*remembered) g_object_unref(*remembered);
    *remembered = static_cast<AtspiAccessible*>(g_object_ref(event->source));
  }
  g_boxed_free(ATSPI_TYPE_EVENT, event);
}

bool hasState(AtspiAccessible* acc, AtspiStateType state) {
  AtspiStateSet* set = atspi_accessible_get_state_set(acc);
  if (!set) return false;
  const bool has = atspi_state_set_contains(set, state);
  g_object_unref(set);
  return has;
}

std::optional<std::string> takeString(gchar* s) {
  if (!s) return std::nullopt;
  std::string out = Unicode::repairUtf8(s);
  g_free(s);
  return out;
}

AtspiAccessible* findFocused(AtspiAccessible* node, int depth, int& visited) {
  if (++visited > kMaxVisited || depth > kMaxDepth) return nullptr;
  if (hasState(node, ATSPI_STATE_FOCUSED)) return static_cast<AtspiAccessible*>(g_object_ref(node));
  GError* err = nullptr;
  const gint count = atspi_accessible_get_child_count(node, &err);
  if (err) {
    g_clear_error(&err);
    return nullptr;
  }
  for (gint i = 0; i < count && visited <= kMaxVisited; ++i) {
    Ref child(atspi_accessible_get_child_at_index(node, i, &err));
    if (err) {
      g_clear_error(&err);
      continue;
    }
    if (!child.p) continue;
    // Hidden branches cannot hold the focus; skipping them keeps the walk short.
    if (!hasState(child.p, ATSPI_STATE_SHOWING) && !hasState(child.p, ATSPI_STATE_FOCUSED)) {
      continue;
    }
    if (AtspiAccessible* hit = findFocused(child.p, depth + 1, visited)) return hit;
  }
  return nullptr;
}

bool soundsSecret(const std::optional<std::string>& text) {
  if (!text) return false;
  const std::string low = Unicode::lower(*text);
  for (const char* word : {"secure", "password", "passcode"}) {
    if (low.find(word) != std::string::npos) return true;
  }
  return false;
}

// The element that last reported gaining the focus, kept by the focus-event listener; it
// saves walking a large application's tree on every look.
bool stillFocusedIn(AtspiAccessible* acc, std::int64_t pid) {
  if (!acc) return false;
  GError* err = nullptr;
  const guint appPid = atspi_accessible_get_process_id(acc, &err);
  if (err) {
    g_clear_error(&err);
    return false;
  }
  if (pid > 0 && static_cast<std::int64_t>(appPid) != pid) return false;
  return hasState(acc, ATSPI_STATE_FOCUSED);
}

Ref walkToFocused(std::int64_t pid) {
  Ref focused;
  Ref desktop(atspi_get_desktop(0));
  if (!desktop.p) return focused;
  GError* err = nullptr;
  const gint apps = atspi_accessible_get_child_count(desktop.p, &err);
  if (err) {
    g_clear_error(&err);
    return focused;
  }
  for (gint a = 0; a < apps && !focused.p; ++a) {
    Ref app(atspi_accessible_get_child_at_index(desktop.p, a, &err));
    if (err) g_clear_error(&err);
    if (!app.p) continue;
    if (pid > 0) {
      const guint appPid = atspi_accessible_get_process_id(app.p, &err);
      if (err) {
        g_clear_error(&err);
        continue;
      }
      if (static_cast<std::int64_t>(appPid) != pid) continue;
    }
    // The active window holds the keyboard focus; search it first, then the others.
    const gint windows = atspi_accessible_get_child_count(app.p, &err);
    if (err) {
      g_clear_error(&err);
      continue;
    }
    std::vector<Ref> ordered;
    for (gint w = 0; w < windows; ++w) {
      Ref win(atspi_accessible_get_child_at_index(app.p, w, &err));
      if (err) g_clear_error(&err);
      if (!win.p) continue;
      if (hasState(win.p, ATSPI_STATE_ACTIVE)) {
        ordered.insert(ordered.begin(), std::move(win));
      } else {
        ordered.push_back(std::move(win));
      }
    }
    int visited = 0;
    for (const Ref& win : ordered) {
      if (AtspiAccessible* hit = findFocused(win.p, 0, visited)) {
        focused.p = hit;
        break;
      }
    }
  }
  return focused;
}

std::optional<std::string> readFocused(std::int64_t pid, AtspiAccessible* remembered) {
  Ref focused;
  if (stillFocusedIn(remembered, pid)) {
    focused.p = static_cast<AtspiAccessible*>(g_object_ref(remembered));
  } else {
    focused = walkToFocused(pid);
  }
  if (!focused.p) return std::nullopt;
  GError* err = nullptr;

  const AtspiRole role = atspi_accessible_get_role(focused.p, &err);
  if (err) {
    g_clear_error(&err);
    return std::nullopt;
  }
  if (role == ATSPI_ROLE_PASSWORD_TEXT) return std::nullopt;

  auto roleName = takeString(atspi_accessible_get_localized_role_name(focused.p, &err));
  g_clear_error(&err);
  auto name = takeString(atspi_accessible_get_name(focused.p, &err));
  g_clear_error(&err);
  std::optional<std::string> placeholder;
  if (GHashTable* attrs = atspi_accessible_get_attributes(focused.p, &err)) {
    if (auto* v = static_cast<const gchar*>(g_hash_table_lookup(attrs, "placeholder-text"))) {
      placeholder = Unicode::repairUtf8(v);
    }
    g_hash_table_unref(attrs);
  }
  g_clear_error(&err);
  if (soundsSecret(roleName) || soundsSecret(placeholder) || soundsSecret(name)) {
    return std::nullopt;
  }

  AtspiText* text = atspi_accessible_get_text_iface(focused.p);
  if (!text) return std::nullopt;
  std::optional<std::string> value;
  const gint chars = atspi_text_get_character_count(text, &err);
  if (!err && chars > 0) {
    value = takeString(atspi_text_get_text(text, 0, chars, &err));
  }
  g_clear_error(&err);
  g_object_unref(text);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

}  // namespace

namespace {

// libatspi keeps its bus connection, its loop and its queue of pending messages in
// process-wide state, and atspi_exit leaves part of it behind: a second atspi_init after an
// exit reads through freed objects of the first, and the reader it serves gets nothing. So
// the library is set up once per process, on a GLib context that lives as long as the
// process, and is never shut down. Readers take turns on it: only the thread of the reader
// holding the turn runs libatspi code, since the library is not thread-safe.
struct Session {
  GMainContext* context = g_main_context_new();
  std::mutex mutex;
  std::condition_variable_any turnFree;
  bool taken = false;
  bool setUp = false;  // atspi_init was tried, by the first reader to hold the turn
  bool ready = false;  // and answered
};

Session& session() {
  // Never destroyed: libatspi holds on to the context until the process ends.
  static auto* const shared = new Session;
  return *shared;
}

}  // namespace

AtspiFocusReader::AtspiFocusReader() {
  thread_ = std::jthread([this](const std::stop_token& stop) { run(stop); });
}

AtspiFocusReader::~AtspiFocusReader() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

std::optional<std::string> AtspiFocusReader::focusedText(std::int64_t pid,
                                                         std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // A previous read that overran its time-out is still running: do not queue behind it.
  if (busy_) return std::nullopt;
  const std::uint64_t mine = ++requested_;
  pid_ = pid;
  busy_ = true;
  g_main_context_wakeup(session().context);
  if (!done_.wait_for(lock, timeout, [&] { return answered_ >= mine; })) return std::nullopt;
  return answer_;
}

void AtspiFocusReader::run(const std::stop_token& stop) {
  Session& shared = session();
  // A reader made while another still lives waits for it to go; in the meantime its
  // callers time out and get nothing.
  {
    std::unique_lock lock(shared.mutex);
    if (!shared.turnFree.wait(lock, stop, [&] { return !shared.taken; })) return;
    shared.taken = true;
  }
  // libatspi dispatches its bus messages on a GLib main context; left at the default one,
  // the application's main thread (Qt runs the default GLib loop) would run libatspi code
  // beside this thread. The session's context, iterated only by the thread holding the
  // turn, keeps it on one thread at a time.
  g_main_context_push_thread_default(shared.context);
  if (!shared.setUp) {
    shared.setUp = true;
    const int rc = atspi_init();
    shared.ready = rc == 0 || rc == 1;  // 1: set up by some other code of this process
    if (shared.ready) {
      atspi_set_main_context(shared.context);
      atspi_set_timeout(kCallTimeoutMs, 2000);
    }
  }
  serve(stop);
  g_main_context_pop_thread_default(shared.context);
  {
    const std::lock_guard lock(shared.mutex);
    shared.taken = false;
  }
  shared.turnFree.notify_all();
}

void AtspiFocusReader::serve(const std::stop_token& stop) {
  GMainContext* context = session().context;
  const bool ready = session().ready;
  const std::stop_callback wake(stop, [context] { g_main_context_wakeup(context); });
  AtspiAccessible* remembered = nullptr;
  AtspiEventListener* listener = nullptr;
  if (ready) {
    listener = atspi_event_listener_new(onFocusChanged, &remembered, nullptr);
    GError* err = nullptr;
    atspi_event_listener_register(listener, "object:state-changed:focused", &err);
    g_clear_error(&err);
  }
  std::uint64_t seen = 0;
  while (!stop.stop_requested()) {
    // Sleeps until the bus sends something (a focus change to remember) or a caller wakes
    // the context; a wake-up given before the wait began is not lost.
    g_main_context_iteration(context, TRUE);
    std::int64_t pid = 0;
    {
      const std::lock_guard lock(mutex_);
      if (requested_ == seen) continue;
      seen = requested_;
      pid = pid_;
    }
    std::optional<std::string> result = ready ? readFocused(pid, remembered) : std::nullopt;
    {
      std::lock_guard lock(mutex_);
      answer_ = std::move(result);
      answered_ = seen;
      busy_ = false;
    }
    done_.notify_all();
  }
  if (listener) {
    GError* err = nullptr;
    atspi_event_listener_deregister(listener, "object:state-changed:focused", &err);
    g_clear_error(&err);
    g_object_unref(listener);
  }
  if (remembered) g_object_unref(remembered);
}

}  // namespace tavro
