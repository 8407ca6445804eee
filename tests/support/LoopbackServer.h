#pragma once

// An HTTP server on 127.0.0.1 at a free port, running on its own thread for one test.

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace tavro::testsupport {

class LoopbackServer {
 public:
  LoopbackServer() { port_ = server_.bind_to_any_port("127.0.0.1"); }
  ~LoopbackServer() { stop(); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& server() { return server_; }
  [[nodiscard]] int port() const { return port_; }
  // The socket listens from construction on, so requests made before start() wait in
  // the backlog rather than fail.
  void start() {
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only ends a server that runs already.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void stop() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  [[nodiscard]] std::string url(const std::string& path = {},
                                const std::string& host = "127.0.0.1") const {
    return "http://" + host + ":" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
};

}  // namespace tavro::testsupport
