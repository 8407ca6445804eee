#pragma once

// A peer on the session bus that owns a name and never answers a call made to it: what a
// Secret Service looks like to its callers while it waits for an unlock prompt that nobody
// answers. libsecret reaches it in place of the real one through SECRET_SERVICE_BUS_NAME.

#include <gio/gio.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace tavro::test {

class SilentBusPeer {
 public:
  // Owns `name` (a unique one per process when empty).
  explicit SilentBusPeer(std::string name = {}) : name_(std::move(name)) {
    if (name_.empty()) name_ = "app.tavro.test.Silent" + std::to_string(::getpid());
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    thread_ = std::thread([this] { serve(); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ready_; });
  }
  ~SilentBusPeer() {
    g_main_context_invoke(
        context_,
        [](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }
  SilentBusPeer(const SilentBusPeer&) = delete;
  SilentBusPeer& operator=(const SilentBusPeer&) = delete;

  // Whether it owns its name on the bus.
  [[nodiscard]] bool owned() const { return owned_; }
  [[nodiscard]] const std::string& name() const { return name_; }
  // How many calls it swallowed so far.
  [[nodiscard]] int swallowed() const { return swallowed_; }

 private:
  void serve() {
    g_main_context_push_thread_default(context_);
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    GDBusConnection* connection = nullptr;
    if (address != nullptr) {
      connection = g_dbus_connection_new_for_address_sync(
          address,
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, nullptr);
    }
    if (connection != nullptr) {
      // Every call meant for this peer is dropped before GIO could answer it.
      g_dbus_connection_add_filter(connection, &SilentBusPeer::filter, this, nullptr);
      GVariant* reply = g_dbus_connection_call_sync(
          connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", name_.c_str(), 4u), G_VARIANT_TYPE("(u)"),
          G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
      if (reply != nullptr) {
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        owned_ = result == 1;  // DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER
        g_variant_unref(reply);
      }
    }
    {
      std::lock_guard lock(mutex_);
      ready_ = true;
    }
    changed_.notify_all();
    g_main_loop_run(loop_);
    if (connection != nullptr) {
      g_dbus_connection_close_sync(connection, nullptr, nullptr);
      g_object_unref(connection);
    }
    g_main_context_pop_thread_default(context_);
  }

  static GDBusMessage* filter(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                              gpointer self) {
    if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
      ++static_cast<SilentBusPeer*>(self)->swallowed_;
      g_object_unref(message);
      return nullptr;
    }
    return message;
  }

  std::string name_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ready_ = false;
  bool owned_ = false;
  std::atomic<int> swallowed_{0};
};

}  // namespace tavro::test
