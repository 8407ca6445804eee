#pragma once

#include <string>

namespace tavro {

// One of the user's categories as described to synthesis.
struct CatDesc {
  std::string name;
  std::string details;
  bool billableDefault = false;
  bool isIdle = false;
};

}  // namespace tavro
