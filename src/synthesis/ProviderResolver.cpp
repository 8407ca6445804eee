/*
 * Builds the provider configuration for a model call from the provider_mode setting. byo_key sends
 * the user's stored key to the configured or default root, and byo_endpoint sends it to the user's
 * own base URL. Every other mode, including an absent one, goes through the proxy with the
 * installation identifier instead of a key. The synthesis and text resolvers share one routine
 * that differs only in the feature label and in the variable that names the model. When no
 * endpoint can be named, the configuration keeps only its feature and model.
 */
#include "synthesis/ProviderResolver.h"

#include <curl/curl.h>

#include <memory>

#include "synthesis/UserKeyStore.h"

namespace tavro {

namespace {

// A variable that is set but empty counts as absent here, unlike the plain lookups below.
std::optional<std::string> envNonEmpty(const Environment& env, const std::string& name) {
  std::optional<std::string> value = env.get(name);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

// A set but empty variable is kept as it is; only an unset one falls back to the built-in root.
std::string openrouterBaseURL(const Environment& env) {
  return env.get("OPENROUTER_BASE_URL").value_or(ProviderResolver::kOpenRouterRoot);
}

// An empty TAVRO_PROXY_URL also replaces the root, and it then fails to parse, so no proxy is
// used.
std::string proxyBaseURL(const Environment& env, std::string_view root) {
  return env.get("TAVRO_PROXY_URL").value_or(std::string(root));
}

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// Null when the handle cannot be made, the text is empty or curl rejects it. Schemes that curl
// itself does not support are still accepted. The deleter frees the handle on every path.
std::unique_ptr<CURLU, UrlDeleter> parseUrl(const std::string& text) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url || text.empty() ||
      curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return nullptr;
  }
  return url;
}

bool isDeviceId(const std::string& text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

ProviderConfig resolve(Store& store, CredentialStore& credentials, const Environment& env,
                       std::string_view proxyRoot, const char* feature, const char* modelVariable) {
  ProviderConfig config;
  config.feature = feature;
  // An unset model variable falls back to the default; one set to an empty string is used as it
  // is.
  config.model = env.get(modelVariable).value_or(ProviderResolver::kDefaultModel);

  const std::string mode = store.settings().setting("provider_mode").value_or(std::string());
  if (mode == "byo_key") {
    config.baseURL = openrouterBaseURL(env);
    config.apiKey = UserKeyStore::read(store, credentials);
    return config;
  }
  if (mode == "byo_endpoint") {
    const std::string ownBase = store.settings().setting("byok_base_url").value_or(std::string());
    // Without a base URL of the user's own there is no endpoint to ask: the user's key
    // goes only to a host the user named, so the local result is used instead.
    if (ownBase.empty()) return config;
    config.baseURL = ownBase;
    config.apiKey = UserKeyStore::read(store, credentials);
    return config;
  }
  std::string base = proxyBaseURL(env, proxyRoot);
  // No proxy to ask, as for an own endpoint without a URL: the installation identifier and
  // the user's texts go nowhere, and the local result is used.
  if (!parseUrl(base)) return config;
  config.baseURL = std::move(base);
  config.deviceId = ProviderResolver::deviceId(store, env);
  return config;
}

}  // namespace

ProviderConfig ProviderResolver::resolveSynthesis(Store& store, CredentialStore& credentials,
                                                  const Environment& env,
                                                  std::string_view proxyRoot) {
  return resolve(store, credentials, env, proxyRoot, "synthesis", "OPENROUTER_SYNTHESIS_MODEL");
}

ProviderConfig ProviderResolver::resolveText(Store& store, CredentialStore& credentials,
                                             const Environment& env, std::string_view proxyRoot) {
  return resolve(store, credentials, env, proxyRoot, "text", "OPENROUTER_TEXT_MODEL");
}

std::optional<std::string> ProviderResolver::deviceId(Store& store, const Environment& env) {
  std::optional<std::string> candidate = store.settings().setting("device_id");
  // Only an absent or empty setting falls back to the environment. A setting that is present but
  // malformed, such as "abc", yields nothing, even when TAVRO_DEVICE_ID holds a valid identifier.
  if (!candidate || candidate->empty()) candidate = envNonEmpty(env, "TAVRO_DEVICE_ID");
  if (!candidate || !isDeviceId(*candidate)) return std::nullopt;
  return candidate;
}

std::optional<std::string> ProviderResolver::diagnosticsURL(const Environment& env,
                                                            std::string_view proxyRoot) {
  auto url = parseUrl(proxyBaseURL(env, proxyRoot));
  if (!url) return std::nullopt;
  // Any part that curl refuses to set makes the endpoint absent rather than leaving it half
  // rewritten.
  if (curl_url_set(url.get(), CURLUPART_PATH, "/api/diagnostics", 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_QUERY, nullptr, 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_FRAGMENT, nullptr, 0) != CURLUE_OK) {
    return std::nullopt;
  }
  char* text = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK || text == nullptr) {
    return std::nullopt;
  }
  // curl allocates this text, so it is copied before curl_free releases it.
  std::string out(text);
  curl_free(text);
  return out;
}

}  // namespace tavro
