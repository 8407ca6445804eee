#include "platform/LogindTerminationGuard.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tavro;
using namespace std::chrono_literals;

namespace {

const char* const kIntrospection =
    "<node><interface name='org.freedesktop.login1.Manager'>"
    "<method name='Inhibit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='h' direction='out'/></method>"
    "<signal name='PrepareForShutdown'><arg type='b'/></signal>"
    "</interface></node>";

// logind as far as the guard sees it, on the test session's bus: Inhibit hands out the
// write end of a pipe, so the test sees the inhibitor go when its read end reaches the end.
class FakeLogind {
 public:
  FakeLogind() {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    thread_ = std::thread([this] {
      g_main_context_push_thread_default(context_);
      GError* error = nullptr;
      // A connection of its own, closed with the fake, so no object outlives it.
      const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
      if (address != nullptr) {
        connection_ = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
      }
      g_clear_error(&error);
      if (connection_ != nullptr) {
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        static const GDBusInterfaceVTable vtable = {&FakeLogind::onCall, nullptr, nullptr, {}};
        g_dbus_connection_register_object(connection_, "/org/freedesktop/login1",
                                          info->interfaces[0], &vtable, this, nullptr, nullptr);
        g_dbus_node_info_unref(info);
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.freedesktop.login1", 4u), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (reply != nullptr) g_variant_unref(reply);
      }
      {
        std::lock_guard lock(mutex_);
        ready_ = true;
      }
      changed_.notify_all();
      g_main_loop_run(loop_);
      if (connection_ != nullptr) {
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
      }
      g_main_context_pop_thread_default(context_);
    });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ready_; });
  }
  ~FakeLogind() {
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
    for (int fd : readEnds_) ::close(fd);
  }

  [[nodiscard]] bool available() const { return connection_ != nullptr; }

  void announceShutdown(bool starting) {
    g_dbus_connection_emit_signal(connection_, nullptr, "/org/freedesktop/login1",
                                  "org.freedesktop.login1.Manager", "PrepareForShutdown",
                                  g_variant_new("(b)", starting ? TRUE : FALSE), nullptr);
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  }

  std::vector<std::string> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // True when the last inhibitor handed out is closed by every holder within the limit.
  bool lastReleased(std::chrono::milliseconds limit) {
    int fd = -1;
    {
      std::lock_guard lock(mutex_);
      if (readEnds_.empty()) return false;
      fd = readEnds_.back();
    }
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return false;
    char byte = 0;
    return ::read(fd, &byte, 1) == 0;
  }

 private:
  static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                     const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                     gpointer self) {
    auto* fake = static_cast<FakeLogind*>(self);
    if (g_strcmp0(method, "Inhibit") != 0) return;
    const gchar *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
    g_variant_get(parameters, "(&s&s&s&s)", &what, &who, &why, &mode);
    int fds[2];
    if (::pipe(fds) != 0) return;
    GUnixFDList* list = g_unix_fd_list_new();
    const gint index = g_unix_fd_list_append(list, fds[1], nullptr);
    ::close(fds[1]);
    {
      std::lock_guard lock(fake->mutex_);
      fake->requests_.push_back(std::string(what) + "|" + who + "|" + why + "|" + mode);
      fake->readEnds_.push_back(fds[0]);
    }
    g_dbus_method_invocation_return_value_with_unix_fd_list(invocation, g_variant_new("(h)", index),
                                                            list);
    g_object_unref(list);
  }

  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ready_ = false;
  std::vector<std::string> requests_;
  std::vector<int> readEnds_;
};

std::string sessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return address != nullptr ? address : "";
}

TEST(LogindTerminationGuard, DelaysShutdownWhileHeldAndHearsItAnnounced) {
  if (sessionBus().empty()) GTEST_SKIP() << "needs the test environment's session bus";
  FakeLogind logind;
  ASSERT_TRUE(logind.available());
  LogindTerminationGuard guard(sessionBus());

  std::mutex mutex;
  std::condition_variable heard;
  std::vector<bool> announcements;
  guard.setShutdownHandler([&](bool starting) {
    std::lock_guard lock(mutex);
    announcements.push_back(starting);
    heard.notify_all();
  });

  guard.acquire();
  guard.acquire();
  EXPECT_TRUE(guard.holding());
  EXPECT_EQ(logind.requests(), (std::vector<std::string>{"shutdown|Tavro|tavro.recording|delay"}));

  logind.announceShutdown(true);
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(heard.wait_for(lock, 5s, [&] { return !announcements.empty(); }));
    EXPECT_EQ(announcements, std::vector<bool>{true});
  }

  guard.release();
  EXPECT_FALSE(guard.holding());
  EXPECT_TRUE(logind.lastReleased(5s));

  // Taken again for the next recording.
  guard.acquire();
  EXPECT_TRUE(guard.holding());
  EXPECT_EQ(logind.requests().size(), 2u);
}

TEST(LogindTerminationGuard, WithoutLogindNothingIsHeldAndNothingWaits) {
  const auto started = std::chrono::steady_clock::now();
  {
    // A bus where no logind answers, and no bus at all.
    for (const std::string& address :
         {sessionBus(), std::string("unix:path=/nonexistent/tavro-system-bus")}) {
      if (address.empty()) continue;
      LogindTerminationGuard guard(address);
      guard.acquire();
      EXPECT_FALSE(guard.holding()) << address;
      guard.release();
    }
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

TEST(LogindTerminationGuard, QuittingWhileHeldLetsTheSystemGo) {
  if (sessionBus().empty()) GTEST_SKIP() << "needs the test environment's session bus";
  FakeLogind logind;
  ASSERT_TRUE(logind.available());
  {
    LogindTerminationGuard guard(sessionBus());
    guard.acquire();
    ASSERT_TRUE(guard.holding());
  }
  EXPECT_TRUE(logind.lastReleased(5s));
}

}  // namespace
