#pragma once

#include <functional>
#include <optional>
#include <string>

#include "model/ProviderConfig.h"
#include "store/Store.h"
#include "synthesis/CredentialStore.h"

namespace tavro {

// Decides for each model call which endpoint is asked, with which model and credentials,
// from the provider settings, the process environment and the user's stored key. Keeps
// no state: every call reads all three again.
namespace ProviderResolver {

// Built-in endpoints; configuration of the build, not of the user.
inline constexpr const char* kProxyRoot = "https://api.tavro.app/api/llm/v1";
inline constexpr const char* kOpenRouterRoot = "https://openrouter.ai/api/v1";
inline constexpr const char* kDefaultModel = "google/gemini-2.5-flash-lite";
// Where diagnostics go when diagnosticsURL() gives none.
inline constexpr const char* kBuiltInDiagnosticsURL = "https://api.tavro.app/api/diagnostics";

// Looks an environment variable up: absent when not set, the (possibly empty) value
// otherwise.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;
// The process environment, read afresh at every lookup.
Environment processEnvironment();

// Session summaries and recaps.
ProviderConfig resolveSynthesis(Store& store, CredentialStore& credentials,
                                const Environment& env = processEnvironment());
// Attribution of segments to projects.
ProviderConfig resolveText(Store& store, CredentialStore& credentials,
                           const Environment& env = processEnvironment());

// The diagnostics endpoint: the proxy base's scheme, user, host and port with the path
// "/api/diagnostics"; absent when the base is not a URL.
std::optional<std::string> diagnosticsURL(const Environment& env = processEnvironment());

// The installation identifier for the proxy: the setting `device_id`, or when that is
// absent or empty a non-empty TAVRO_DEVICE_ID; kept only when it is exactly 64
// hexadecimal characters.
std::optional<std::string> deviceId(Store& store, const Environment& env = processEnvironment());

}  // namespace ProviderResolver

}  // namespace tavro
