// The real app set up with its own endpoint and key on the AI Provider page, against a
// model served on 127.0.0.1: the key travels only in the request's Authorization header,
// the request shows on the Network Log page, and the key is written nowhere on disk and
// never printed.
#include <gtest/gtest.h>
// Accessibility (glib) before anything Qt-like; this file has no Qt.
#include "support/Accessibility.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackServer.h"
#include "support/RawSqlite.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;
using tavro::test::Accessibility;

namespace {

// Generous limits: the shared test machine may be busy, and every wait polls.
constexpr auto kLong = 60s;

std::optional<int> waitExit(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(20ms);
  }
  return std::nullopt;
}

int run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every file under `folder` whose bytes contain `needle`.
std::vector<std::string> filesContaining(const std::string& folder, const std::string& needle) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (it->is_regular_file() && readFile(it->path()).find(needle) != std::string::npos) {
      found.push_back(it->path().string());
    }
  }
  return found;
}

// What the model was asked: each request's path and Authorization header.
struct Model {
  struct Seen {
    std::string path, authorization;
  };
  std::mutex mutex;
  std::vector<Seen> seen;
  tavro::testsupport::LoopbackServer server;

  Model() {
    server.server().Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex);
        seen.push_back({req.path, req.get_header_value("Authorization")});
      }
      res.set_content(
          R"({"choices":[{"message":{"content":"{\"done\":[\"Shipped the export.\"],\"next\":null}"},"finish_reason":"stop"}]})",
          "application/json");
    });
    server.start();
  }
  std::vector<Seen> requests() {
    std::lock_guard lock(mutex);
    return seen;
  }
};

class OwnEndpoint : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr || std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
      GTEST_SKIP() << "needs the test environment's X server, session bus and keyring";
    }
  }
  void TearDown() override {
    if (app > 0 && kill(app, SIGKILL) == 0) waitpid(app, nullptr, 0);
  }

  // The app on private data and config folders, its output kept in files; no provider
  // may come from this process's environment.
  void launch() {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string item(*e);
      if (item.rfind("XDG_DATA_HOME=", 0) == 0 || item.rfind("XDG_CONFIG_HOME=", 0) == 0 ||
          item.rfind("TAVRO_", 0) == 0 || item.rfind("OPENROUTER_", 0) == 0) {
        continue;
      }
      env.push_back(item);
    }
    env.push_back("XDG_DATA_HOME=" + data.path());
    env.push_back("XDG_CONFIG_HOME=" + config.path());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, output.file("stdout").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, output.file("stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char* argv[] = {const_cast<char*>(TAVRO_APP_BINARY), nullptr};
    if (posix_spawn(&app, TAVRO_APP_BINARY, &files, nullptr, argv, envp.data()) != 0) app = -1;
    posix_spawn_file_actions_destroy(&files);
  }

  // Every showing node's role and name, for a failure's message.
  std::string tree() {
    std::ostringstream out;
    for (const auto& n : a11y.findAll([](const Accessibility::Node&) { return true; })) {
      out << n.role << " \"" << n.name << "\"\n";
    }
    return out.str();
  }

  // Clicks the middle of the node, as a user does (a press over the bus alone does not
  // reach a Qt Quick control).
  static bool click(const Accessibility::Node& node) {
    const auto at = Accessibility::centre(node);
    return at && run({"xdotool", "mousemove", "--sync", std::to_string(at->first),
                      std::to_string(at->second), "click", "1"}) == 0;
  }

  bool press(const std::string& role, const std::string& name) {
    Accessibility::Node node;
    return a11y.waitFor(role, name, &node, kLong) && click(node);
  }

  // Clicks into the field and types into it.
  bool type(const std::string& role, const std::string& name, const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + kLong;
    while (std::chrono::steady_clock::now() < end) {
      auto nodes = a11y.findAll(
          [&](const Accessibility::Node& n) { return n.role == role && n.name == name; });
      if (!nodes.empty()) {
        return click(nodes.front()) && run({"xdotool", "type", "--delay", "15", text}) == 0;
      }
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  // Whether some showing node's name passes `match` within the limit.
  bool shows(const std::function<bool(const std::string&)>& match,
             std::chrono::milliseconds limit = kLong) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
      if (!a11y.findAll([&](const Accessibility::Node& n) { return match(n.name); }).empty()) {
        return true;
      }
      std::this_thread::sleep_for(200ms);
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }
  static std::function<bool(const std::string&)> containing(const std::vector<std::string>& parts) {
    return [parts](const std::string& name) {
      for (const auto& p : parts) {
        if (name.find(p) == std::string::npos) return false;
      }
      return true;
    };
  }

  tavro::test::TempDir data, config, output;
  Accessibility a11y;
  pid_t app = -1;
};

}  // namespace

TEST_F(OwnEndpoint, KeyReachesOnlyTheModelAndTheRequestShowsInTheNetworkLog) {
  Model model;
  std::random_device random;
  const std::string key = "sk-roundtrip-" + std::to_string(random()) + std::to_string(random());

  launch();
  ASSERT_GT(app, 0);
  ASSERT_TRUE(a11y.attach(app, kLong)) << "the app never showed on the accessibility bus";
  // The window active, so typed keys reach it; then past the onboarding page, which shows
  // while a grant is missing in the test session. Only a mapped window: the app's other
  // windows of that name (Qt's client leader, a window not yet shown) cannot be activated,
  // and activating one that goes away meanwhile fails with BadWindow.
  ASSERT_EQ(run({"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(app),
                 "--name", "^Tavro$", "windowactivate", "--sync"}),
            0);
  Accessibility::Node start;
  if (a11y.waitFor("push button", "Start recording  \u2192", &start, 10s)) {
    ASSERT_TRUE(click(start));
  }
  ASSERT_TRUE(a11y.waitFor("list item", "AI Provider", nullptr, kLong)) << tree();

  // A few minutes of recorded work today, so there is something to recap.
  const std::string database = data.file("app.tavro.desktop/tavro-raw.sqlite");
  ASSERT_TRUE(std::filesystem::exists(database));
  {
    tavro::test::RawSqlite raw(database);
    raw.exec("PRAGMA busy_timeout=10000");
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    for (int m = 5; m >= 1; --m) {
      const std::string ts = std::to_string(now - int64_t{m} * 60'000);
      std::ostringstream sql;
      sql << "INSERT INTO screenshot (ts, path, signals, category, description, estimated_at, "
             "ocr_text) VALUES ("
          << ts << ", 'f" << ts
          << R"(.png', 'app="Code" window="export.cpp" repo="" idle="1s"', 'work', 'export.cpp', )"
          << ts << ", '')";
      raw.exec(sql.str());
    }
  }

  // The AI Provider page: own endpoint, its address and the key, saved.
  ASSERT_TRUE(press("list item", "AI Provider")) << tree();
  ASSERT_TRUE(press("push button", "BYO Endpoint")) << tree();
  ASSERT_TRUE(type("text", "Base URL", model.server.url("/v1"))) << tree();
  // A password field tells the bus its role and nothing of its text, its name included.
  ASSERT_TRUE(type("password text", "", key)) << tree();
  ASSERT_TRUE(press("push button", "Save provider settings")) << tree();
  ASSERT_TRUE(a11y.waitFor("push button", "Saved ✓", nullptr, kLong)) << tree();

  // A recap of today goes to the model with the key.
  ASSERT_TRUE(press("list item", "Reports")) << tree();
  ASSERT_TRUE(press("push button", "Generate recap")) << tree();
  const auto end = std::chrono::steady_clock::now() + kLong;
  while (model.requests().empty() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(100ms);
  }
  const auto requests = model.requests();
  ASSERT_FALSE(requests.empty()) << "no request reached the model";
  EXPECT_EQ(requests.back().path, "/v1/chat/completions");
  EXPECT_EQ(requests.back().authorization, "Bearer " + key);

  // The Network Log page lists it: where it went, its status and its size.
  ASSERT_TRUE(press("list item", "Network Log")) << tree();
  EXPECT_TRUE(shows(containing({"127.0.0.1", "/v1/chat/completions, 200, ", " ms, \u2191"})))
      << tree();
  EXPECT_FALSE(shows(containing({key}), 0ms));

  kill(app, SIGTERM);
  EXPECT_EQ(waitExit(app, kLong), std::optional<int>(0));
  app = -1;

  // The keyring holds the key; nothing the app wrote or printed does.
  EXPECT_EQ(filesContaining(data.path(), key), std::vector<std::string>{});
  EXPECT_EQ(filesContaining(config.path(), key), std::vector<std::string>{});
  EXPECT_EQ(filesContaining(output.path(), key), std::vector<std::string>{});
}
