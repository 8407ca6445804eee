#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/DiagnosticPayloadSource.h"
#include "core/Permissions.h"
#include "core/ScreenCapturer.h"
#include "core/SecureRandom.h"
#include "core/TerminationGuard.h"
#include "core/TextRecognizer.h"
#include "core/WindowCollector.h"
#include "domain/GitContext.h"
#include "seams/Clock.h"
#include "seams/CredentialStore.h"
#include "seams/Environment.h"
#include "seams/Sleeper.h"

#ifndef TAVRO_ANALYTICS_SALT
#define TAVRO_ANALYTICS_SALT "|zorb-fetclinqu5"
#endif

namespace tavro {

// Posts a piece of work to the main thread and returns at once.
using MainExecutor = std::function<void(std::function<void()>)>;

// `count` bytes from a secure random source; absent when the source fails.
using RandomBytes = std::function<std::optional<std::vector<std::uint8_t>>(std::size_t count)>;

// Everything AppCore is built from. The app passes the platform's implementations; tests
// pass fakes. Parts left empty are simply not used (no guard, no crash hook, ...), except
// the clock, sleeper and environment, which default to the system's.
struct AppCoreParts {
  // The data folder; created (0700) when missing.
  std::string dataDir{};
  MainExecutor mainThread{};
  std::shared_ptr<Clock> clock = nullptr;
  std::shared_ptr<Sleeper> sleeper = nullptr;
  std::shared_ptr<Environment> environment = nullptr;
  std::shared_ptr<WindowCollector> collector = nullptr;
  std::shared_ptr<ScreenCapturer> shotter = nullptr;
  std::shared_ptr<TextRecognizer> recognizer = nullptr;
  std::shared_ptr<Permissions> permissions = nullptr;
  std::shared_ptr<TerminationGuard> terminationGuard = nullptr;
  // The item of the user's own API key.
  std::shared_ptr<CredentialStore> credentials = nullptr;
  // The platform's crash hook; started with the crash reporter during start-up.
  std::shared_ptr<DiagnosticPayloadSource> crashHook = nullptr;
  // Repository look-ups of coding windows; built from the environment when empty.
  std::shared_ptr<const GitContext> git = nullptr;
  RandomBytes randomBytes = SecureRandom::bytes;
  // Salt of the device hash in diagnostics events (a setting of the build); the
  // environment variable TAVRO_ANALYTICS_SALT replaces it, for tests.
  std::string analyticsSalt = TAVRO_ANALYTICS_SALT;
  // Version strings carried by diagnostics events.
  std::string appVersion = "0";
  std::string buildNumber = "0";
  // False leaves the background loops off (tests of start-up and of single operations).
  bool startLoops = true;
};

}  // namespace tavro
