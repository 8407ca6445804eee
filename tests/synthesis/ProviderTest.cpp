/*
 * Exercises Provider's chat call against local HTTP peers and checks both what goes over the wire
 * and what the caller gets back. An Endpoint wraps a loopback server: every POST is recorded under
 * a mutex and answered through a replaceable answer function, so a test sets the reply, starts the
 * endpoint, calls chat, then reads seen(). Two config builders give the key-bearing setup and the
 * device-bearing setup. After each call the test checks the NetworkLog's entry, its status, its
 * byte counts and its request and error counters. Held replies, a raw socket peer, a cut-short
 * body and an endless stream cover time-outs, cancellation, truncation and the reply size cap.
 */
#include "synthesis/Provider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stop_token>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/EndlessReply.h"
#include "support/LoopbackServer.h"

namespace tavro {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;
using testsupport::LoopbackServer;

// Device id of 64 'a' characters, carried by proxyConfig and expected back unchanged in the device
// header.
const std::string kDevice(64, 'a');

// One recorded request, copied out of the handler so tests can inspect it after the server thread
// has moved on.
struct Seen {
  std::string path;
  httplib::Headers headers;
  std::string body;
};

// An OpenAI-style endpoint that records each request and answers from a table of paths.
class Endpoint {
 public:
  Endpoint() {
    auto& s = server_.server();
    // One handler takes every path. The request is recorded before answer runs, so a reply that
    // blocks, as HeldReplies does, is still counted.
    s.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
      {
        // The lock covers only the append and is released before answer runs, so a slow answer
        // never blocks seen().
        std::lock_guard guard(mutex_);
        seen_.push_back({req.path, req.headers, req.body});
      }
      answer(req, res);
    });
  }
  void start() { server_.start(); }
  [[nodiscard]] std::string url(const std::string& path = {},
                                const std::string& host = "127.0.0.1") const {
    return server_.url(path, host);
  }
  // Returns a copy taken under the lock, so callers can iterate while the server thread keeps
  // appending.
  std::vector<Seen> seen() {
    std::lock_guard guard(mutex_);
    return seen_;
  }
  // The default reply is one choice with content "ok" and finish_reason "stop". Tests replace it
  // before start(), because reassigning the std::function while the server thread calls it would
  // be a data race.
  std::function<void(const httplib::Request&, httplib::Response&)> answer =
      [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"choices":[{"message":{"content":"ok"},"finish_reason":"stop"}]})",
                        "application/json");
      };

 private:
  LoopbackServer server_;
  std::mutex mutex_;
  std::vector<Seen> seen_;
};

// Fields are given in the order base, key, model, feature, device. This one carries a key, uses
// the feature "synthesis" and has no device id.
ProviderConfig ownKeyConfig(const std::string& base) {
  return {base, std::string("sk-or-secret-key"), "test/model", "synthesis", std::nullopt};
}

// Proxy setup: no key, the device id instead, and the feature "text" that the proxy test expects
// to see in its header.
ProviderConfig proxyConfig(const std::string& base) {
  return {base, std::nullopt, "google/gemini-2.5-flash-lite", "text", kDevice};
}

// Reads in binary mode so the bytes arrive unchanged. A missing file gives an empty string rather
// than an error.
std::string readFixture(const std::string& name) {
  std::ifstream in(std::string(TAVRO_FIXTURES_DIR) + "/chat/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Returns the error held by an outcome, or a static "no error" placeholder when the outcome holds
// a reply. Failure messages can stream it either way, and a test that expects an error gets a
// readable mismatch instead of a bad variant access.
const ProviderError& errorOf(const ChatOutcome& outcome) {
  static const ProviderError none = ProviderError::message("no error");
  const auto* e = std::get_if<ProviderError>(&outcome);
  return e != nullptr ? *e : none;
}

TEST(Provider, ProxyRequestCarriesDeviceAndReasoningButNoKey) {
  Endpoint endpoint;
  endpoint.start();
  auto log = std::make_shared<NetworkLog>();
  Provider provider(proxyConfig(endpoint.url("/api/llm/v1/")), log);
  json schema = {{"type", "object"}, {"required", {"narrative"}}};
  // The fourth argument is false, yet the schema alone produces the json_schema response format
  // seen below.
  auto outcome = provider.chat("sys \xE2\x80\x94 text", "user", 8192, false, schema);
  ASSERT_TRUE(std::holds_alternative<ChatReply>(outcome)) << errorOf(outcome);

  auto seen = endpoint.seen();
  ASSERT_EQ(seen.size(), 1u);
  // The base's trailing slash is kept and another slash is added after it, which gives the double
  // slash.
  EXPECT_EQ(seen[0].path, "/api/llm/v1//chat/completions");
  auto header = [&](const char* name) {
    auto it = seen[0].headers.find(name);
    return it == seen[0].headers.end() ? std::string("<none>") : it->second;
  };
  EXPECT_EQ(header("Content-Type"), "application/json");
  EXPECT_EQ(header("X-Tavro-Model"), "google/gemini-2.5-flash-lite");
  EXPECT_EQ(header("X-Tavro-Feature"), "text");
  EXPECT_EQ(header("X-Tavro-Device"), kDevice);
  // The proxy setup has no key, so no Authorization header is sent at all, not even an empty one.
  EXPECT_EQ(header("Authorization"), "<none>");

  json body = json::parse(seen[0].body);
  // The proxy body adds reasoning effort "none" and provider require_parameters. It wraps the
  // schema as a strict json_schema named session_summary.
  EXPECT_EQ(body, json::parse(R"({
    "model": "google/gemini-2.5-flash-lite",
    "messages": [{"role": "system", "content": "sys \u2014 text"},
                 {"role": "user", "content": "user"}],
    "temperature": 0.0,
    "max_tokens": 8192,
    "reasoning": {"effort": "none"},
    "response_format": {"type": "json_schema",
                        "json_schema": {"name": "session_summary", "strict": true,
                                        "schema": {"type": "object", "required": ["narrative"]}}},
    "provider": {"require_parameters": true}
  })"));
  // nlohmann::json compares 0 and 0.0 as equal, so this separate check is what proves temperature
  // is written as a float.
  EXPECT_TRUE(body["temperature"].is_number_float());
  // The log's request size must equal the exact number of body bytes the server received.
  EXPECT_EQ(log->snapshot().at(0).reqBytes, static_cast<int64_t>(seen[0].body.size()));
}

TEST(Provider, OwnEndpointSendsTheKeyAndNoReasoning) {
  Endpoint endpoint;
  endpoint.start();
  auto log = std::make_shared<NetworkLog>();
  Provider provider(ownKeyConfig(endpoint.url("/v1")), log);
  // With no schema, true asks for a plain json_object format, and false sends no response_format
  // at all (checked below).
  ASSERT_TRUE(std::holds_alternative<ChatReply>(provider.chat("s", "u", 512, true, std::nullopt)));
  ASSERT_TRUE(std::holds_alternative<ChatReply>(provider.chat("s", "u", 512, false, std::nullopt)));

  auto seen = endpoint.seen();
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& request : seen) {
    EXPECT_EQ(request.path, "/v1/chat/completions");
    EXPECT_EQ(request.headers.find("Authorization")->second, "Bearer sk-or-secret-key");
    // The device header belongs only to the proxy setup.
    EXPECT_EQ(request.headers.count("X-Tavro-Device"), 0u);
    json body = json::parse(request.body);
    // A plain key base gets neither the reasoning field nor the provider field.
    EXPECT_FALSE(body.contains("reasoning"));
    EXPECT_FALSE(body.contains("provider"));
  }
  EXPECT_EQ(json::parse(seen[0].body)["response_format"], json({{"type", "json_object"}}));
  EXPECT_FALSE(json::parse(seen[1].body).contains("response_format"));
}

TEST(Provider, OpenRouterBaseAsksForNoReasoning) {
  // The domain test is on the base URL text; the host itself may be anything.
  Endpoint endpoint;
  endpoint.start();
  Provider provider(ownKeyConfig(endpoint.url("/openrouter.ai/api/v1")),
                    std::make_shared<NetworkLog>());
  // A max_tokens of 1 is enough, because only the body that was sent is checked.
  ASSERT_TRUE(std::holds_alternative<ChatReply>(provider.chat("s", "u", 1, false, std::nullopt)));
  EXPECT_EQ(json::parse(endpoint.seen().at(0).body)["reasoning"], json({{"effort", "none"}}));
}

// The loopback HTTP library drops header lines with an empty value, so this peer reads
// the request's head as it came over the socket.
TEST(Provider, EmptyModelIsSentAsSuch) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  // The zeroed address leaves port 0, so bind takes a free port, and getsockname reads that port
  // back for the config.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  std::string request;
  // The peer accepts one connection, reads until the blank line that ends the head, and answers
  // with empty choices. The 5 s receive time-out keeps the join from hanging if the client sends
  // nothing.
  std::thread peer([&] {
    const int client = ::accept(listener, nullptr, nullptr);
    if (client < 0) return;
    timeval wait{5, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::read(client, buffer, sizeof buffer);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
    // Connection: close together with an exact Content-Length lets the client treat the reply as
    // complete.
    const std::string body = R"({"choices":[]})";
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\nConnection: close\r\n\r\n" + body;
    (void)!::write(client, reply.data(), reply.size());
    ::close(client);
  });
  ProviderConfig config =
      ownKeyConfig("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/v1");
  config.model = "";
  Provider provider(config, std::make_shared<NetworkLog>());
  const ChatOutcome outcome = provider.chat("s", "u", 1, false, std::nullopt);
  // The join comes before request is read, because the peer thread writes it; the join also orders
  // those writes before the reads.
  peer.join();
  ::close(listener);
  EXPECT_TRUE(std::holds_alternative<ChatReply>(outcome)) << errorOf(outcome);
  // An empty value shows as the name, a colon and the line end, with no space after the colon.
  EXPECT_THAT(request, HasSubstr("\r\nX-Tavro-Model:\r\n"));
  EXPECT_THAT(request, HasSubstr("\r\nX-Tavro-Feature: synthesis\r\n"));
}

TEST(Provider, RepliesAndFailuresAsTheCallerSeesThem) {
  // Only one of the two branches applies to each row: reply when set, otherwise kind and code.
  struct Case {
    const char* name;
    int status;
    std::string body;
    // Either a reply...
    std::optional<ChatReply> reply;
    // ...or a failure with its kind and code.
    ProviderError::Kind kind = ProviderError::Kind::message;
    const char* code = "";
  };
  const std::string fixture = readFixture("openrouter-reply.json");
  // Cases by row: no choice gives empty content and no finish reason; null content reads as empty.
  // A missing message, a later bad choice, non-string content, a missing choices key and truncated
  // JSON are all decode failures with the code "unreadable", even under status 200. Status 201
  // counts as success. Statuses 401, 402, 429 and 500 map to the codes auth, credits, rate_limited
  // and unavailable. The invalid UTF-8 row shows each of the two bad bytes coming back as the same
  // three-byte sequence, so bad input is replaced rather than rejected.
  const Case cases[] = {
      {"fixture", 200, fixture,
       ChatReply{"{\"narrative\":\"Reviewed the invoice export \xE2\x80\x94 then fixed a test.\"}",
                 "stop"}},
      {"no choice", 200, R"({"choices": []})", ChatReply{"", std::nullopt}},
      {"null content", 200,
       R"({"choices": [{"message": {"content": null}, "finish_reason": "length"}]})",
       ChatReply{"", "length"}},
      {"invalid utf-8", 200, "{\"choices\": [{\"message\": {\"content\": \"a\xFF\xC0z\"}}]}",
       ChatReply{"a\xEF\xBF\xBD\xEF\xBF\xBDz", std::nullopt}},
      {"no message", 200, R"({"choices": [{"finish_reason": "stop"}]})", std::nullopt,
       ProviderError::Kind::decodeFailed, "unreadable"},
      {"a later choice without message", 200,
       R"({"choices": [{"message": {"content": "x"}}, {"index": 1}]})", std::nullopt,
       ProviderError::Kind::decodeFailed, "unreadable"},
      {"content of the wrong type", 200, R"({"choices": [{"message": {"content": 5}}]})",
       std::nullopt, ProviderError::Kind::decodeFailed, "unreadable"},
      {"no choices key", 200, R"({"error": {"message": "offline"}})", std::nullopt,
       ProviderError::Kind::decodeFailed, "unreadable"},
      {"truncated json", 200, fixture.substr(0, fixture.size() / 2), std::nullopt,
       ProviderError::Kind::decodeFailed, "unreadable"},
      {"201 is a success too", 201, R"({"choices": [{"message": {}}]})",
       ChatReply{"", std::nullopt}},
      {"401", 401, R"({"error": "bad key"})", std::nullopt, ProviderError::Kind::httpError, "auth"},
      {"402", 402, "{}", std::nullopt, ProviderError::Kind::httpError, "credits"},
      {"429", 429, "{}", std::nullopt, ProviderError::Kind::httpError, "rate_limited"},
      {"500", 500, R"({"error": {"message": "upstream"}})", std::nullopt,
       ProviderError::Kind::httpError, "unavailable"},
  };
  for (const Case& c : cases) {
    Endpoint endpoint;
    // Capturing c by reference is sound because the endpoint, and with it its server, lives only
    // within this iteration.
    endpoint.answer = [&c](const httplib::Request&, httplib::Response& res) {
      res.status = c.status;
      res.set_content(c.body, "application/json");
    };
    endpoint.start();
    auto log = std::make_shared<NetworkLog>();
    // No path on the base, so the log path is just "/chat/completions".
    Provider provider(ownKeyConfig(endpoint.url()), log);
    ChatOutcome outcome = provider.chat("s", "u", 10, true, std::nullopt);
    // Each call, whatever its outcome, leaves exactly one log entry and one counted request.
    ASSERT_EQ(log->snapshot().size(), 1u) << c.name;
    const NetworkLogEntry entry = log->snapshot()[0];
    EXPECT_EQ(entry.status, c.status) << c.name;
    EXPECT_EQ(entry.host, "127.0.0.1") << c.name;
    EXPECT_EQ(entry.path, "/chat/completions") << c.name;
    EXPECT_EQ(entry.feature, "synthesis") << c.name;
    EXPECT_EQ(log->requests(), 1) << c.name;
    if (c.reply) {
      ASSERT_TRUE(std::holds_alternative<ChatReply>(outcome)) << c.name << " " << errorOf(outcome);
      EXPECT_EQ(std::get<ChatReply>(outcome), *c.reply) << c.name;
      // On success the logged reply size is the full body length.
      EXPECT_EQ(entry.respBytes, static_cast<int64_t>(c.body.size())) << c.name;
      EXPECT_EQ(log->errors(), 0) << c.name;
    } else {
      const ProviderError& error = errorOf(outcome);
      EXPECT_EQ(error.kind(), c.kind) << c.name << " " << error;
      EXPECT_EQ(error.telemetryCode(), c.code) << c.name << " " << error;
      // HTTP errors log 0 reply bytes, while decode failures still log the body's length.
      EXPECT_EQ(entry.respBytes,
                c.kind == ProviderError::Kind::httpError ? 0 : static_cast<int64_t>(c.body.size()))
          << c.name;
      EXPECT_EQ(log->errors(), 1) << c.name;
    }
  }
}

TEST(Provider, HttpErrorNamesTheStatus) {
  Endpoint endpoint;
  endpoint.answer = [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content(R"({"error": "boom"})", "application/json");
  };
  endpoint.start();
  Provider provider(ownKeyConfig(endpoint.url()), std::make_shared<NetworkLog>());
  const ProviderError error = errorOf(provider.chat("s", "u", 10, true, std::nullopt));
  // The error text names only the status, and the user sees a fixed fallback message.
  EXPECT_EQ(error, ProviderError::httpError("HTTP status 500"));
  EXPECT_EQ(error.userMessage(), "AI summary unavailable. Showing the local rollup instead.");
}

TEST(Provider, OfflineSendsNothingAndCountsNothing) {
  Endpoint endpoint;
  endpoint.start();
  auto log = std::make_shared<NetworkLog>();
  // The log is set offline before the call: chat returns the offline error, sends nothing and
  // leaves no entry and no counter change.
  log->setOffline(true);
  Provider provider(proxyConfig(endpoint.url()), log);
  EXPECT_EQ(errorOf(provider.chat("s", "u", 10, true, std::nullopt)), ProviderError::offline());
  EXPECT_TRUE(endpoint.seen().empty());
  EXPECT_TRUE(log->snapshot().empty());
  EXPECT_EQ(log->requests(), 0);
  EXPECT_EQ(log->errors(), 0);
}

TEST(Provider, FailuresBeforeAnyReplyAreLoggedWithStatusZero) {
  // A port that was just free and is closed again: the connection is refused.
  int closedPort = 0;
  {
    // The probe learns a free port, starts, and is destroyed at the end of the block, so that port
    // refuses connections afterwards.
    LoopbackServer probe;
    closedPort = probe.port();
    probe.start();
  }
  struct Case {
    const char* name;
    std::string base;
    const char* text;  // Expected exact text, or empty when any.
  };
  // Only the two malformed bases have an exact text, "invalid url". For the refused port and the
  // file scheme only the kind and code are checked.
  const Case cases[] = {
      {"not a url", "not a url", "invalid url"},
      {"empty base", "", "invalid url"},
      {"refused", "http://127.0.0.1:" + std::to_string(closedPort), ""},
      {"other scheme", "file:///etc", ""},
  };
  for (const Case& c : cases) {
    auto log = std::make_shared<NetworkLog>();
    Provider provider(ownKeyConfig(c.base), log);
    const ProviderError error = errorOf(provider.chat("s", "u", 10, true, std::nullopt));
    EXPECT_EQ(error.kind(), ProviderError::Kind::requestFailed) << c.name << " " << error;
    if (*c.text) {
      EXPECT_EQ(error.text(), c.text) << c.name;
    }
    EXPECT_EQ(error.telemetryCode(), "unreachable") << c.name << " " << error;
    // Whatever the failure, the raw message must not contain the configured key.
    EXPECT_THAT(error.rawMessage(), Not(HasSubstr("sk-or-secret-key"))) << c.name;
    ASSERT_EQ(log->snapshot().size(), 1u) << c.name;
    // With no reply there is status 0 and 0 reply bytes, yet the attempt still counts as one
    // request and one error.
    EXPECT_EQ(log->snapshot()[0].status, 0) << c.name;
    EXPECT_EQ(log->snapshot()[0].respBytes, 0) << c.name;
    EXPECT_EQ(log->requests(), 1) << c.name;
    EXPECT_EQ(log->errors(), 1) << c.name;
  }
}

TEST(Provider, HeaderValueWithLineBreakOrNulFailsBeforeSending) {
  Endpoint endpoint;
  endpoint.start();
  ProviderConfig withKey = ownKeyConfig(endpoint.url());
  withKey.apiKey = "sk-or-secret\r\nX-Injected: 1";
  ProviderConfig withModel = ownKeyConfig(endpoint.url());
  withModel.model = "model\nX-Injected: 1";
  ProviderConfig withDevice = proxyConfig(endpoint.url());
  // The length constructor keeps the embedded NUL; constructing from the literal alone would stop
  // at it.
  withDevice.deviceId = std::string("abc\0def", 7);
  // Each bad header field (CR LF in the key, LF in the model, NUL in the device) must fail as
  // requestFailed, keep the secret out of the message and count one error.
  for (const ProviderConfig& config : {withKey, withModel, withDevice}) {
    auto log = std::make_shared<NetworkLog>();
    Provider provider(config, log);
    const ProviderError error = errorOf(provider.chat("s", "u", 10, true, std::nullopt));
    EXPECT_EQ(error.kind(), ProviderError::Kind::requestFailed) << error;
    EXPECT_THAT(error.rawMessage(), Not(HasSubstr("secret")));
    EXPECT_EQ(log->errors(), 1);
  }
  // The endpoint saw nothing, so these checks happen before any bytes are sent.
  EXPECT_TRUE(endpoint.seen().empty());
}

// Replies that wait until the test lets them go, or `limit` passes. Declared before the
// endpoint, so that the server stops before the gate goes.
class HeldReplies {
 public:
  explicit HeldReplies(std::chrono::seconds limit) : limit_(limit) {}
  std::function<void(const httplib::Request&, httplib::Response&)> answer() {
    return [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      // The predicate makes the wait end at once if release came first, and it guards against
      // spurious wake-ups. After the limit the reply goes out anyway, with empty choices.
      released_.wait_for(lock, limit_, [&] { return done_; });
      res.set_content(R"({"choices": []})", "application/json");
    };
  }
  // done_ is never reset, so one release lets every waiting and later reply through.
  void release() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    released_.notify_all();
  }

 private:
  const std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool done_ = false;
};

TEST(Provider, SlowReplyEndsAtTheTimeout) {
  // The peer holds for 5 s, while the client's time-out is 401 ms.
  HeldReplies held(std::chrono::seconds(5));
  Endpoint endpoint;
  endpoint.answer = held.answer();
  endpoint.start();
  auto log = std::make_shared<NetworkLog>();
  // 401 ms would read as an authentication failure if the timing were in the text.
  Provider provider(ownKeyConfig(endpoint.url()), log, std::chrono::milliseconds(401));
  const ProviderError error = errorOf(provider.chat("s", "u", 10, true, std::nullopt));
  // Releasing after the call returns lets the server thread finish, so the endpoint can stop when
  // it is destroyed.
  held.release();
  EXPECT_EQ(error.kind(), ProviderError::Kind::requestFailed) << error;
  EXPECT_EQ(error.telemetryCode(), "unreachable");
  ASSERT_EQ(log->snapshot().size(), 1u);
  // The logged latency must reach the time-out and stay far below the peer's 5 s hold.
  EXPECT_GE(log->snapshot()[0].latencyMs, 401);
  EXPECT_LT(log->snapshot()[0].latencyMs, 3000);
}

// A quit must not wait out a slow model: the caller's stop token ends the call early, and
// a call made after the stop sends nothing.
TEST(Provider, StopTokenCutsAWaitingCallShort) {
  HeldReplies held(std::chrono::seconds(20));
  Endpoint endpoint;
  endpoint.answer = held.answer();
  endpoint.start();
  auto log = std::make_shared<NetworkLog>();
  Provider provider(ownKeyConfig(endpoint.url()), log);
  std::stop_source stop;
  // The token is registered before the call, and it covers every later call on this provider.
  provider.cancelWhen(stop.get_token());
  // The stop comes 200 ms into the held call. jthread joins on destruction, so the lambda never
  // outlives stop.
  std::jthread quit([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop.request_stop();
  });
  const ProviderError error = errorOf(provider.chat("s", "u", 10, true, std::nullopt));
  held.release();
  EXPECT_EQ(error.kind(), ProviderError::Kind::requestFailed) << error;
  ASSERT_EQ(log->snapshot().size(), 1u);
  // Well before the 30 s time-out and the peer's 20 s.
  EXPECT_LT(log->snapshot()[0].latencyMs, 5000);

  // A call after the stop fails at once: no new request reaches the endpoint and no new log entry
  // appears.
  EXPECT_EQ(errorOf(provider.chat("s", "u", 10, true, std::nullopt)).kind(),
            ProviderError::Kind::requestFailed);
  EXPECT_EQ(endpoint.seen().size(), 1u);
  EXPECT_EQ(log->snapshot().size(), 1u);
}

TEST(Provider, BodyCutShortOfItsLengthIsARequestFailure) {
  Endpoint endpoint;
  endpoint.answer = [](const httplib::Request&, httplib::Response& res) {
    // The header promises 1000 bytes, but only the 13-byte fragment is written before the provider
    // returns false and ends the stream.
    res.set_content_provider(1000, "application/json", [](size_t, size_t, httplib::DataSink& sink) {
      sink.write(R"({"choices": [)", 13);
      return false;
    });
  };
  endpoint.start();
  auto log = std::make_shared<NetworkLog>();
  Provider provider(ownKeyConfig(endpoint.url()), log);
  const ProviderError error = errorOf(provider.chat("s", "u", 10, true, std::nullopt));
  // A short body counts as a transport failure with status 0, not as a decode failure of the
  // partial JSON.
  EXPECT_EQ(error.kind(), ProviderError::Kind::requestFailed) << error;
  EXPECT_EQ(log->snapshot().at(0).status, 0);
}

// Resident memory in KiB: the peak since the last reset, or the current size.
long residentKb(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // rfind at position 0 is a prefix test. stol skips the leading spaces and stops at the unit. A
    // missing field gives -1.
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

TEST(Provider, EndlessReplyIsCutOffAsATransportFailure) {
  // 64u << 20 is 64 MiB, the point where the stream helper stops on its own.
  constexpr std::size_t kSafetyNet = 64u << 20;
  std::atomic<std::size_t> sent{0};
  Endpoint endpoint;
  endpoint.answer = [&sent](const httplib::Request&, httplib::Response& res) {
    testsupport::streamEndlessReply(res, sent, kSafetyNet);
  };
  endpoint.start();
  auto log = std::make_shared<NetworkLog>();
  // A 20 s time-out leaves the size cap, not time, to end the call.
  Provider provider(ownKeyConfig(endpoint.url()), log, std::chrono::seconds(20));
  // Resets the peak to the current size, so the peak afterwards is this call's.
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = residentKb("VmRSS:");
  const ProviderError error = errorOf(provider.chat("s", "u", 10, true, std::nullopt));
  const long peak = residentKb("VmHWM:");

  EXPECT_EQ(error, ProviderError::requestFailed("the reply is larger than 8 MB"));
  EXPECT_EQ(error.telemetryCode(), "unreachable");
  // Having sent less than the 64 MiB net shows the client stopped reading at its cap.
  EXPECT_LT(sent.load(), kSafetyNet) << "the client read on past its cap";
  // 48 * 1024 KiB is 48 MiB of allowed growth in resident memory during the call.
  EXPECT_LT(peak - before, 48 * 1024) << "KiB grown while reading the reply";
  ASSERT_EQ(log->snapshot().size(), 1u);
  EXPECT_EQ(log->snapshot()[0].status, 0);
  EXPECT_EQ(log->errors(), 1);
}

TEST(Provider, RedirectIsFollowedButTheKeyStaysWithItsHost) {
  Endpoint target;
  target.start();
  Endpoint origin;
  origin.answer = [&target](const httplib::Request&, httplib::Response& res) {
    // A 307 to an absolute URL on the other endpoint, which differs in port.
    res.set_redirect(target.url("/moved/chat/completions"), 307);
  };
  origin.start();

  auto log = std::make_shared<NetworkLog>();
  Provider provider(ownKeyConfig(origin.url("/v1")), log);
  auto outcome = provider.chat("s", "u", 10, true, std::nullopt);
  ASSERT_TRUE(std::holds_alternative<ChatReply>(outcome)) << errorOf(outcome);
  EXPECT_EQ(std::get<ChatReply>(outcome).content, "ok");
  auto seen = target.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].path, "/moved/chat/completions");
  // origin (127.0.0.1:A) and target (127.0.0.1:B) differ in port: another host for the key.
  EXPECT_EQ(seen[0].headers.count("Authorization"), 0u);
  // The body, including the user message, is resent unchanged to the target.
  EXPECT_EQ(json::parse(seen[0].body)["messages"][1]["content"], "u");
  ASSERT_EQ(log->snapshot().size(), 1u);
  // The redirect chain is logged as one entry with the final status and the original path.
  EXPECT_EQ(log->snapshot()[0].status, 200);
  EXPECT_EQ(log->snapshot()[0].path, "/v1/chat/completions");
}

TEST(Provider, RedirectWithinTheSameServerKeepsTheKey) {
  Endpoint endpoint;
  endpoint.answer = [](const httplib::Request& req, httplib::Response& res) {
    if (req.path == "/old/chat/completions") {
      // A relative 308 stays on the same host and port, so the key is sent again; the second
      // recorded request is the redirected one.
      res.set_redirect("/new/chat/completions", 308);
      return;
    }
    res.set_content(R"({"choices":[{"message":{"content":"moved"}}]})", "application/json");
  };
  endpoint.start();
  Provider provider(ownKeyConfig(endpoint.url("/old")), std::make_shared<NetworkLog>());
  auto outcome = provider.chat("s", "u", 10, true, std::nullopt);
  ASSERT_TRUE(std::holds_alternative<ChatReply>(outcome)) << errorOf(outcome);
  EXPECT_EQ(std::get<ChatReply>(outcome).content, "moved");
  auto seen = endpoint.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].path, "/new/chat/completions");
  EXPECT_EQ(seen[1].headers.find("Authorization")->second, "Bearer sk-or-secret-key");
}

TEST(Provider, SplitHostPath) {
  using P = std::pair<std::string, std::string>;
  // The scheme, port and query are dropped and the path is kept as it appears, double slash
  // included. Text that does not parse, and an empty string, both give two empty strings.
  EXPECT_EQ(
      Provider::splitHostPath("https://api.example.test:8443/api/llm/v1/chat/completions?x=1"),
      P("api.example.test", "/api/llm/v1/chat/completions"));
  EXPECT_EQ(Provider::splitHostPath("http://h//chat/completions"), P("h", "//chat/completions"));
  EXPECT_EQ(Provider::splitHostPath("not a url"), P("", ""));
  EXPECT_EQ(Provider::splitHostPath(""), P("", ""));
}

}  // namespace
}  // namespace tavro
