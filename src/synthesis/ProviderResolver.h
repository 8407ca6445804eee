#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/ProviderConfig.h"
#include "seams/CredentialStore.h"
#include "seams/Environment.h"
#include "seams/ProcessEnvironment.h"
#include "store/Store.h"

namespace tavro {

// Decides for each model call which endpoint is asked, with which model and credentials,
// from the provider settings, the environment (the process's unless one is given) and the
// user's stored key. Keeps no state: every call reads all three again.
namespace ProviderResolver {

// Endpoints of a hosted service: settings of the build (the CMake cache variables of the
// same names), not of the user, and empty unless the build names them. Without a proxy root
// that parses there is no proxy (the local results are used); without a diagnostics
// endpoint nothing is uploaded.
#ifndef TAVRO_PROXY_ROOT
#define TAVRO_PROXY_ROOT ""
#endif
#ifndef TAVRO_DIAGNOSTICS_URL
#define TAVRO_DIAGNOSTICS_URL ""
#endif

inline constexpr const char* kProxyRoot = TAVRO_PROXY_ROOT;
inline constexpr const char* kOpenRouterRoot = "https://openrouter.ai/api/v1";
inline constexpr const char* kDefaultModel = "google/gemini-2.5-flash-lite";
// Where diagnostics go when diagnosticsURL() gives none.
inline constexpr const char* kBuiltInDiagnosticsURL = TAVRO_DIAGNOSTICS_URL;

// Session summaries and recaps. `proxyRoot` is the proxy base when TAVRO_PROXY_URL is not
// set; a proxy base that is empty or no URL gives a configuration that reaches nothing.
ProviderConfig resolveSynthesis(Store& store, CredentialStore& credentials,
                                const Environment& env = ProcessEnvironment(),
                                std::string_view proxyRoot = kProxyRoot);
// Attribution of segments to projects.
ProviderConfig resolveText(Store& store, CredentialStore& credentials,
                           const Environment& env = ProcessEnvironment(),
                           std::string_view proxyRoot = kProxyRoot);

// The diagnostics endpoint: the proxy base's scheme, user, host and port with the path
// "/api/diagnostics"; absent when the base is not a URL.
std::optional<std::string> diagnosticsURL(const Environment& env = ProcessEnvironment(),
                                          std::string_view proxyRoot = kProxyRoot);

// The installation identifier for the proxy: the setting `device_id`, or when that is
// absent or empty a non-empty TAVRO_DEVICE_ID; kept only when it is exactly 64
// hexadecimal characters.
std::optional<std::string> deviceId(Store& store, const Environment& env = ProcessEnvironment());

}  // namespace ProviderResolver

}  // namespace tavro
