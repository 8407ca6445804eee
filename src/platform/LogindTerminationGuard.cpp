/*
 * Holds a logind shutdown-delay inhibitor through a private D-Bus connection that lives on a GLib
 * main-loop thread of the guard's own. Public calls post their work to that thread with run(), so
 * requests are handled one at a time on it. holding() posts a request of its own and blocks on its
 * answer. The inhibitor is the file descriptor logind hands back, and closing it releases the
 * inhibitor. PrepareForShutdown signals arrive on the same thread and reach the handler under the
 * mutex that setShutdownHandler also takes.
 */
#include "platform/LogindTerminationGuard.h"

#include <gio/gio.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <future>

namespace tavro {

namespace {

constexpr const char* kLogindName = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";
// A logind that does not answer must not keep the guard's thread for long.
constexpr int kCallTimeoutMs = 2000;

}  // namespace

struct LogindTerminationGuard::Worker {
  explicit Worker(std::string address) : busAddress(std::move(address)) {
    context = g_main_context_new();
    loop = g_main_loop_new(context, FALSE);
    // The thread makes the worker's context its thread default, so the connection made in
    // connect() dispatches its signals on this thread.
    thread = std::thread([this] {
      g_main_context_push_thread_default(context);
      g_main_loop_run(loop);
      // Leaving: the inhibitor goes with the connection.
      closeInhibitor();
      if (connection != nullptr) {
        if (subscription != 0) g_dbus_connection_signal_unsubscribe(connection, subscription);
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
        connection = nullptr;
      }
      g_main_context_pop_thread_default(context);
    });
  }

  ~Worker() {
    // Quitting is posted like any other request. The thread itself then closes the inhibitor and
    // the connection, since it owns them, and join() waits for that before the loop and context
    // are released.
    run([this] { g_main_loop_quit(loop); });
    if (thread.joinable()) thread.join();
    g_main_loop_unref(loop);
    g_main_context_unref(context);
  }

  // Runs fn on the guard's thread, in order with every other request.
  void run(std::function<void()> fn) {
    // The function is moved to the heap because it runs later on the guard's thread. The destroy
    // notify deletes it once the source is done with it.
    auto* heap = new std::function<void()>(std::move(fn));
    g_main_context_invoke_full(
        context, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  // Connects at most once. After a failed attempt, every later request returns false at once,
  // without asking the bus again.
  bool connect() {
    if (connection != nullptr) return true;
    if (triedToConnect) return false;
    triedToConnect = true;
    GError* error = nullptr;
    std::string address = busAddress;
    // An empty address means the system bus, whose address is looked up here.
    if (address.empty()) {
      gchar* system = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
      g_clear_error(&error);
      if (system == nullptr) return false;
      address = system;
      g_free(system);
    }
    // A connection of our own, so its signals arrive on this thread and nothing else in
    // the process shares its state.
    connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_clear_error(&error);
    if (connection == nullptr) return false;
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    subscription = g_dbus_connection_signal_subscribe(
        connection, kLogindName, kManager, "PrepareForShutdown", kLogindPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
           GVariant* parameters, gpointer self) {
          // Signals whose arguments are not a single boolean are ignored. The boolean is passed on
          // as whether a shutdown is starting.
          if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
          gboolean starting = FALSE;
          g_variant_get(parameters, "(b)", &starting);
          static_cast<Worker*>(self)->announce(starting != FALSE);
        },
        this, nullptr);
    return true;
  }

  void announce(bool starting) {
    std::lock_guard lock(handlerMutex);
    if (handler) handler(starting);
  }

  void openInhibitor() {
    // Keeps at most one inhibitor: an acquire while one is held, or without a connection, does
    // nothing.
    if (fd >= 0 || !connect()) return;
    GError* error = nullptr;
    GUnixFDList* fds = nullptr;
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        connection, kLogindName, kLogindPath, kManager, "Inhibit",
        g_variant_new("(ssss)", "shutdown", "Tavro", "tavro.recording", "delay"),
        G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &fds,
        nullptr, &error);
    // No logind (a container, another init system) is no error: there is nothing to guard.
    g_clear_error(&error);
    if (reply != nullptr) {
      gint32 index = -1;
      g_variant_get(reply, "(h)", &index);
      // The reply holds an index into the attached descriptor list, checked against its length
      // before use. g_unix_fd_list_get returns a duplicate that the worker then owns, and the list
      // is released below.
      if (fds != nullptr && index >= 0 && index < g_unix_fd_list_get_length(fds)) {
        fd = g_unix_fd_list_get(fds, index, nullptr);
      }
      g_variant_unref(reply);
    }
    if (fds != nullptr) g_object_unref(fds);
  }

  void closeInhibitor() {
    if (fd < 0) return;
    ::close(fd);
    fd = -1;
  }

  const std::string busAddress;
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  std::thread thread;
  // Owned by the guard's thread.
  GDBusConnection* connection = nullptr;
  guint subscription = 0;
  bool triedToConnect = false;
  int fd = -1;
  // Held while the handler runs, so replacing it waits for a running call.
  std::mutex handlerMutex;
  ShutdownHandler handler;
};

LogindTerminationGuard::LogindTerminationGuard(std::string busAddress)
    : worker_(std::make_unique<Worker>(std::move(busAddress))) {}

LogindTerminationGuard::~LogindTerminationGuard() = default;

void LogindTerminationGuard::acquire() {
  // A raw worker pointer is enough, because the destructor joins the thread before the worker is
  // freed.
  worker_->run([w = worker_.get()] { w->openInhibitor(); });
}

void LogindTerminationGuard::release() {
  worker_->run([w = worker_.get()] { w->closeInhibitor(); });
}

void LogindTerminationGuard::setShutdownHandler(ShutdownHandler handler) {
  std::lock_guard lock(worker_->handlerMutex);
  worker_->handler = std::move(handler);
}

bool LogindTerminationGuard::holding() {
  auto answer = std::make_shared<std::promise<bool>>();
  auto result = answer->get_future();
  // The promise is shared because the posted function is copied. get() blocks until the guard's
  // thread reaches this request.
  worker_->run([w = worker_.get(), answer] { answer->set_value(w->fd >= 0); });
  return result.get();
}

}  // namespace tavro
