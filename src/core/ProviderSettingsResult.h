#pragma once

#include <string>

namespace tavro {

// Whether a change of the AI provider settings was stored, with the words to show.
struct ProviderSettingsResult {
  bool ok = false;
  std::string message;
};

}  // namespace tavro
