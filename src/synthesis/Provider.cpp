#include "synthesis/Provider.h"

#include <curl/curl.h>

#include <mutex>

#include "seams/SystemClock.h"
#include "synthesis/CurlPost.h"
#include "text/Unicode.h"

namespace tavro {

namespace {

// The OpenRouter service's domain: asked not to spend tokens on reasoning, as the proxy is.
constexpr std::string_view kOpenRouterDomain = "openrouter.ai";

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// A CR or LF would end the header and start another one of the sender's choosing; a NUL
// would silently cut the value short.
bool isSafeHeaderValue(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::unique_ptr<CURLU, UrlDeleter> parseUrl(const std::string& text) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url) return nullptr;
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(),
                   CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS) != CURLUE_OK) {
    return nullptr;
  }
  return url;
}

std::optional<std::string> urlPart(CURLU* url, CURLUPart part) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, 0) != CURLUE_OK || value == nullptr) return std::nullopt;
  std::string out(value);
  curl_free(value);
  return out;
}

std::optional<std::string> optionalText(const nlohmann::json& object, const char* key,
                                        bool& wrongType) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) {
    wrongType = true;
    return std::nullopt;
  }
  return it->get<std::string>();
}

// Reads the reply as the chat-completions format: "choices" is required, every choice
// needs a "message" object, and "content" and "finish_reason" are texts when present.
// Descriptions are our own fixed texts: the body never reaches an error message.
std::variant<ChatReply, std::string> decodeReply(const std::string& body) {
  nlohmann::json root = nlohmann::json::parse(body, nullptr, false);
  if (root.is_discarded()) return std::string("the reply body is not JSON");
  if (!root.is_object()) return std::string("the reply is not a JSON object");
  auto choices = root.find("choices");
  if (choices == root.end() || choices->is_null()) return std::string("missing key \"choices\"");
  if (!choices->is_array()) return std::string("\"choices\" is not a list");
  ChatReply reply;
  bool first = true;
  for (const auto& choice : *choices) {
    if (!choice.is_object()) return std::string("a choice is not an object");
    auto message = choice.find("message");
    if (message == choice.end() || message->is_null()) {
      return std::string("missing key \"message\" in a choice");
    }
    if (!message->is_object()) return std::string("\"message\" is not an object");
    bool wrongType = false;
    auto content = optionalText(*message, "content", wrongType);
    if (wrongType) return std::string("\"content\" is not a text");
    auto finish = optionalText(choice, "finish_reason", wrongType);
    if (wrongType) return std::string("\"finish_reason\" is not a text");
    if (first) {
      reply.content = content.value_or(std::string());
      reply.finishReason = std::move(finish);
      first = false;
    }
  }
  return reply;
}

// Ends the transfer once the caller's stop token is requested.
int stopWhenRequested(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

}  // namespace

Provider::Provider(ProviderConfig config, std::shared_ptr<NetworkLog> log,
                   std::chrono::milliseconds timeout, std::shared_ptr<const Clock> clock)
    : config_(std::move(config)),
      log_(std::move(log)),
      timeout_(timeout),
      clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()) {
  initGlobal();
}

Provider::~Provider() = default;

void Provider::initGlobal() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

ChatOutcome Provider::chat(const std::string& system, const std::string& user, int64_t maxTokens,
                           bool json, const std::optional<nlohmann::ordered_json>& schema) {
  if (log_->isOffline()) return ProviderError::offline();
  if (stop_.stop_requested()) return ProviderError::requestFailed("cancelled; nothing was sent");
  log_->incrementRequests();

  const std::string urlStr = config_.baseURL + "/chat/completions";

  nlohmann::ordered_json body;
  body["model"] = config_.model;
  body["messages"] = nlohmann::ordered_json::array(
      {{{"role", "system"}, {"content", system}}, {{"role", "user"}, {"content", user}}});
  body["temperature"] = 0.0;
  body["max_tokens"] = maxTokens;
  if (config_.deviceId || config_.baseURL.find(kOpenRouterDomain) != std::string::npos) {
    body["reasoning"] = {{"effort", "none"}};
  }
  if (schema) {
    body["response_format"] = {
        {"type", "json_schema"},
        {"json_schema", {{"name", "session_summary"}, {"strict", true}, {"schema", *schema}}}};
    body["provider"] = {{"require_parameters", true}};
  } else if (json) {
    body["response_format"] = {{"type", "json_object"}};
  }
  std::string payload;
  try {
    payload = body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  } catch (const std::exception&) {
    payload.clear();
  }

  // The latency is a measured length of the real request, so it comes from the steady
  // clock, not from the (possibly faked or jumping) clock that dates the entry.
  const auto start = std::chrono::steady_clock::now();
  Performed performed = perform(urlStr, payload);
  auto [host, path] = splitHostPath(urlStr);

  NetworkLogEntry entry;
  entry.tsMs = clock_->nowMs();
  entry.feature = config_.feature;
  entry.host = std::move(host);
  entry.path = std::move(path);
  entry.status = performed.status;
  entry.latencyMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
  entry.reqBytes = static_cast<int64_t>(payload.size());
  entry.respBytes = performed.replyBytes;
  log_->record(std::move(entry));

  if (std::holds_alternative<ProviderError>(performed.outcome)) log_->incrementErrors();
  return std::move(performed.outcome);
}

std::pair<std::string, std::string> Provider::splitHostPath(const std::string& url) {
  auto parsed = parseUrl(url);
  if (!parsed) return {};
  return {urlPart(parsed.get(), CURLUPART_HOST).value_or(std::string()),
          urlPart(parsed.get(), CURLUPART_PATH).value_or(std::string())};
}

Provider::Performed Provider::perform(const std::string& urlStr, const std::string& payload) {
  auto parsed = parseUrl(urlStr);
  if (!parsed) return {ProviderError::requestFailed("invalid url"), 0, 0};
  const std::string scheme = urlPart(parsed.get(), CURLUPART_SCHEME).value_or(std::string());

  std::vector<std::pair<std::string_view, std::string_view>> headers = {
      {"content-type", "application/json"},
      {"X-Tavro-Model", config_.model},
      {"X-Tavro-Feature", config_.feature},
  };
  if (config_.deviceId) headers.emplace_back("X-Tavro-Device", *config_.deviceId);
  std::string bearer;
  if (config_.apiKey) {
    bearer = "Bearer " + *config_.apiKey;
    headers.emplace_back("Authorization", bearer);
  }
  CurlPost::Headers list;
  for (const auto& [name, value] : headers) {
    if (!isSafeHeaderValue(value)) {
      // The header's name only: its value may be the key.
      return {ProviderError::requestFailed("the " + std::string(name) +
                                           " header holds a line break or NUL; nothing was sent"),
              0, 0};
    }
    // curl drops a header written "Name: " with nothing after it; "Name;" is its spelling
    // of a header sent with an empty value (an empty model id is sent as such).
    std::string line =
        value.empty() ? std::string(name) + ";" : std::string(name) + ": " + std::string(value);
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) return {ProviderError::requestFailed("out of memory"), 0, 0};
    (void)list.release();
    list.reset(grown);
  }
  // Without this curl waits for a "100 Continue" before sending a larger body.
  curl_slist* grown = curl_slist_append(list.get(), "Expect:");
  if (grown == nullptr) return {ProviderError::requestFailed("out of memory"), 0, 0};
  (void)list.release();
  list.reset(grown);

  CurlPost::Easy easy(curl_easy_init());
  if (!easy) return {ProviderError::requestFailed("could not start a request"), 0, 0};
  CURL* h = easy.get();
  CurlPost::ReplySink reply;
  CurlPost::configure(h, urlStr, payload, list.get(), static_cast<long>(timeout_.count()));
  // Redirects are followed as a browser would, but never from https down to http, and
  // curl sends our Authorization header only to the host, port and scheme first asked.
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, scheme == "https" ? "https" : "http,https");
  curl_easy_setopt(h, CURLOPT_UNRESTRICTED_AUTH, 0L);
  CurlPost::collectReply(h, reply);
  if (stop_.stop_possible()) {
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, stopWhenRequested);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &stop_);
  }

  const CURLcode code = curl_easy_perform(h);
  if (reply.tooLarge) {
    return {ProviderError::requestFailed(std::string(CurlPost::kReplyTooLarge)), 0, 0};
  }
  if (code != CURLE_OK) {
    // curl's fixed description only: its detailed one carries counts and host names
    // ("timed out after 401 milliseconds") that the classification would misread.
    return {ProviderError::requestFailed(curl_easy_strerror(code)), 0, 0};
  }
  long status = 0;
  if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status == 0) {
    return {ProviderError::requestFailed("no response"), 0, 0};
  }
  if (status > 399) {
    return {ProviderError::httpError("HTTP status " + std::to_string(status)), status, 0};
  }
  const auto replyBytes = static_cast<int64_t>(reply.body.size());
  auto decoded = decodeReply(Unicode::repairUtf8(reply.body));
  if (auto* text = std::get_if<std::string>(&decoded)) {
    return {ProviderError::decodeFailed(*text), status, replyBytes};
  }
  return {std::get<ChatReply>(std::move(decoded)), status, replyBytes};
}

}  // namespace tavro
