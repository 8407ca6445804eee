#pragma once

// An OpenAI-style chat endpoint on 127.0.0.1 for tests of the model's callers: each
// request's body is kept, and a handler chosen by the test answers it.

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/LoopbackServer.h"

namespace tavro::testsupport {

// A 200 reply whose first choice carries `content`.
inline std::string chatReply(const std::string& content) {
  const nlohmann::json reply = {
      {"choices", {{{"message", {{"content", content}}}, {"finish_reason", "stop"}}}}};
  return reply.dump();
}

class ChatEndpoint {
 public:
  // The HTTP status and body answering one request body.
  using Answer = std::function<std::pair<int, std::string>(const nlohmann::json& body)>;

  explicit ChatEndpoint(Answer answer) : answer_(std::move(answer)) {
    server_.server().Post(
        "/v1/chat/completions", [this](const httplib::Request& req, httplib::Response& res) {
          const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
          Answer answer;
          {
            std::lock_guard lock(mutex_);
            bodies_.push_back(body);
            answer = answer_;
          }
          const auto [status, text] = answer(body);
          res.status = status;
          res.set_content(text, "application/json");
        });
    server_.start();
  }

  // The base URL as the provider settings and TAVRO_PROXY_URL name it.
  [[nodiscard]] std::string base() const { return server_.url("/v1"); }
  std::vector<nlohmann::json> bodies() {
    std::lock_guard lock(mutex_);
    return bodies_;
  }
  // Request bodies whose system message starts with `prefix`.
  std::vector<nlohmann::json> bodiesFor(const std::string& prefix) {
    std::vector<nlohmann::json> out;
    for (const auto& b : bodies()) {
      const std::string system = b["messages"][0]["content"].get<std::string>();
      if (system.rfind(prefix, 0) == 0) out.push_back(b);
    }
    return out;
  }
  void setAnswer(Answer answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
  }

 private:
  std::mutex mutex_;
  Answer answer_;
  std::vector<nlohmann::json> bodies_;
  // Last: stopped before the members its handler uses go.
  LoopbackServer server_;
};

}  // namespace tavro::testsupport
