#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavro {

// One screenshot frame in any state: waiting and given-up frames have no category.
struct FrameListing {
  int64_t ts = 0;
  std::string path;
  std::optional<std::string> category;
  std::optional<std::string> description;

  friend bool operator==(const FrameListing&, const FrameListing&) = default;
};

}  // namespace tavro
