#pragma once

#include <cstdint>
#include <string>

#include "model/SynthFrame.h"

namespace tavro::testing {

constexpr int64_t kMin = 60000;
constexpr int64_t kSec = 1000;

// Signals text as the capture writes it: app and window first, repo and idle after.
inline std::string signalsOf(const std::string& app, const std::string& window,
                             const std::string& repo = "", const std::string& idle = "0s") {
  return "app=\"" + app + "\" window=\"" + window + "\" repo=\"" + repo + "\" idle=\"" + idle +
         "\"";
}

inline SynthFrame frame(int64_t ts, const std::string& app, const std::string& window,
                        const std::string& repo = "", const std::string& category = "work") {
  SynthFrame f;
  f.ts = ts;
  f.signals = signalsOf(app, window, repo, category == "idle" ? "300s" : "0s");
  f.category = category;
  return f;
}

}  // namespace tavro::testing
