#pragma once

#include <cstdint>
#include <string>

namespace tavro {

// One estimated screenshot frame as synthesis sees it; NULL columns read as empty text.
struct SynthFrame {
  int64_t ts = 0;
  std::string signals;
  // "work" or "idle".
  std::string category;
  std::string description;
  // Recognised screen text, redacted when it was stored.
  std::string ocr;
  // Text of the focused element at capture time, redacted when it was stored.
  std::string content;
};

}  // namespace tavro
